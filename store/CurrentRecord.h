#pragma once

#include "store/CellValue.h"

#include <QtGlobal>

class TransferObserver;
class ValueSink;

// What a field object needs of its table: the cells of the current record,
// read and written by column, and whether the table is open. RecordTable is
// the one implementation; a field knows nothing else of it.
class CurrentRecord {
public:
    virtual bool isOpen() const = 0;
    // The record a field reads: the edit buffer while editing, else the
    // current row; null when there is none.
    virtual const CellValue* currentValue(int column) const = 0;
    // What the server holds now in `column` of the current row, for a value
    // the rows were read without.
    virtual CellValue storedValue(int column) const = 0;
    // The size in bytes of that value, asked of the server without reading it.
    virtual qint64 storedSize(int column) const = 0;
    // That value read in pieces into `sink` on a worker (StoredValue.h).
    virtual qint64 downloadStoredValue(int column, qint64 size, ValueSink& sink, TransferObserver* observer) const = 0;
    virtual void setCurrentValue(int fieldIndex, CellValue value) = 0;
    // Puts back, in the record being edited, the value the row held as read
    // or last stored; none for a record being added.
    virtual void revertValue(int fieldIndex) = 0;

protected:
    ~CurrentRecord() = default;
};
