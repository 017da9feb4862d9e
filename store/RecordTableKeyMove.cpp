// A move straight to a record known by its key, for a view that shows rows
// the window does not hold.
#include "store/RecordTable.h"

bool RecordTable::moveToKeyOf(const Record& key)
{
    checkOpen();
    // A table without a key has nothing to find a row by.
    if (!readsByKey_)
        return false;
    leaveEditState();
    moveToKey(key);
    if (current_ < 0 || window_.keyOf(window_.at(current_)) != key)
        return false;
    emit recordChanged();
    return true;
}
