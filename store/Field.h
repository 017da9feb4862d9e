#pragma once

#include "store/AttachmentSource.h"
#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/TableSchema.h"

#include <QDateTime>
#include <QString>

class TransferObserver;
class ValueSink;

class CurrentRecord;

// A named view on one column of the table's current record. Reading fails on
// an open table only for a value kept on the server that cannot be fetched;
// writing needs the record in edit or insert state.
class Field final : public AttachmentSource {
public:
    Field(CurrentRecord& record, int fieldIndex, const FieldSchema& schema);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    const QString& fieldName() const { return fieldName_; }
    int fieldIndex() const { return fieldIndex_; }
    ColumnKind expectedKind() const { return expectedKind_; }
    int columnIndex() const { return columnIndex_; }
    const ColumnInfo& column() const { return column_; }
    // The longest text the field takes, in characters: as its schema says,
    // else as the server's column allows once the table is open; 0 for no
    // limit known. Longer text is cut there.
    int maxLength() const;

    // Raises the type-mismatch error when the column cannot hold this field's values.
    void checkColumn(const ColumnInfo& column) const;
    void bindTo(int columnIndex, const ColumnInfo& column);

    bool isNull() const;
    QString asString() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const override;
    // The size of asBytes(); for a value kept on the server, asked of the
    // server without reading the value.
    qint64 dataSize() const override;
    // For a value kept on the server: reads it into `sink` on a worker
    // (RecordTable::downloadStoredValue) and answers true with the bytes
    // read. For one held here: false, and asBytes() has it.
    bool downloadTo(qint64 size, ValueSink& sink, TransferObserver* observer, qint64& received) const override;

    void setAsString(const QString& text);
    void setAsDateTime(const QDateTime& value);
    void setAsBytes(const QByteArray& bytes);
    void clear();
    // Takes back this field's change in the record being edited: the value
    // is again the one the row holds (a file left on the server stays there).
    void revert();

    // The text the server keeps for a date and time, at the column's precision.
    static QByteArray serverDateTimeText(const QDateTime& value, const ColumnInfo& column);
    static QDateTime parseServerDateTime(const QByteArray& text);

private:
    bool isLargeObject() const;
    // The cell as held in memory (possibly kept on the server); null when none.
    const CellValue* currentCell() const;
    CellValue value() const;
    void store(CellValue value);

    CurrentRecord& record_;
    int fieldIndex_;
    QString fieldName_;
    ColumnKind expectedKind_;
    int schemaMaxLength_;
    int columnIndex_ = -1;
    ColumnInfo column_;
};
