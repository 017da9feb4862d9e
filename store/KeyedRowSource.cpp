/*
 * Passes reads on to a KeysetReader, taking an empty key as the table's start or end.
 */
#include "store/KeyedRowSource.h"

std::vector<Record> KeyedRowSource::after(const Record& key, int rows)
{
    return key.empty() ? reader_.first(rows) : reader_.after(key, rows);
}

std::vector<Record> KeyedRowSource::before(const Record& key, int rows)
{
    return key.empty() ? reader_.last(rows) : reader_.before(key, rows);
}
