/*
 * Prepares a blank record with the server-held columns marked and fills it by position: of columns
 * 0, 1 and 2 with 1 left on the server, the second value read lands in column 2.
 */
#include "store/RecordShape.h"

RecordShape::RecordShape(const std::vector<ColumnInfo>& columns) : blank_(columns.size())
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].staysOnServer)
            blank_[i] = CellValue::keptOnServer();
        else
            readColumns_.push_back(i);
    }
}

Record RecordShape::widened(Record read) const
{
    if (readColumns_.size() == blank_.size())
        return read;
    Record record = blank_;
    for (size_t j = 0; j < readColumns_.size(); ++j)
        record[readColumns_[j]] = std::move(read[j]);
    return record;
}
