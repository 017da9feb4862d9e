/*
 * Reads and writes one column of the current record, converting between Qt types and the server's
 * text. The typed getters go through value(), which fetches from the server when the cell in
 * memory only marks a value kept there; the setters end in store(), which hands the new cell to
 * the record. Reads address the record by the column index given to bindTo(), while store() and
 * revert() use the field's position in the schema.
 */
#include "store/Field.h"

#include "common/CodePoints.h"
#include "store/CurrentRecord.h"
#include "store/StoreErrors.h"

namespace {

// The test is one-way: a DateTime field accepts a Date or Time column, but a Date field does not
// accept a DateTime column. Memo and Blob stand in for each other.
bool kindsAreCompatible(ColumnKind expected, ColumnKind actual)
{
    switch (expected) {
    case ColumnKind::Memo:
    case ColumnKind::Blob:
        return actual == ColumnKind::Memo || actual == ColumnKind::Blob;
    case ColumnKind::DateTime:
        return actual == ColumnKind::DateTime || actual == ColumnKind::Date || actual == ColumnKind::Time;
    default:
        return expected == actual;
    }
}

}

Field::Field(CurrentRecord& record, int fieldIndex, const FieldSchema& schema)
    : record_(record), fieldIndex_(fieldIndex), fieldName_(schema.name), expectedKind_(schema.kind),
      schemaMaxLength_(schema.maxLength)
{
}

// A positive schema limit wins even over a different column limit, and it applies before bindTo()
// has supplied a column.
int Field::maxLength() const
{
    return schemaMaxLength_ > 0 ? schemaMaxLength_ : column_.maxLength;
}

void Field::checkColumn(const ColumnInfo& column) const
{
    if (!kindsAreCompatible(expectedKind_, column.kind))
        throw StoreErrors::typeMismatch(fieldName_, columnKindName(expectedKind_), columnKindName(column.kind));
}

void Field::bindTo(int columnIndex, const ColumnInfo& column)
{
    columnIndex_ = columnIndex;
    column_ = column;
}

bool Field::isLargeObject() const
{
    return expectedKind_ == ColumnKind::Memo || expectedKind_ == ColumnKind::Blob;
}

// Until bindTo() is called the index is -1, so the field has no cell and reads as null.
const CellValue* Field::currentCell() const
{
    return columnIndex_ < 0 ? nullptr : record_.currentValue(columnIndex_);
}

CellValue Field::value() const
{
    const CellValue* cell = currentCell();
    if (!cell)
        return CellValue::null();
    // Fetched at each read, so a command gets what the server holds at that moment.
    return cell->onServer ? record_.storedValue(columnIndex_) : *cell;
}

// For a value kept on the server this fetches the whole value; dataSize() asks only for its size.
bool Field::isNull() const
{
    return value().isNull;
}

QString Field::asString() const
{
    const CellValue cell = value();
    return cell.isNull ? QString() : QString::fromUtf8(cell.bytes);
}

QDateTime Field::asDateTime() const
{
    const CellValue cell = value();
    return cell.isNull ? QDateTime() : parseServerDateTime(cell.bytes);
}

QByteArray Field::asBytes() const
{
    // Without this check a large object of a closed table could pass for an empty one. Other kinds
    // skip it and give whatever value() holds.
    if (isLargeObject() && !record_.isOpen())
        throw StoreErrors::closedDataset();
    return value().bytes;
}

qint64 Field::dataSize() const
{
    if (isLargeObject() && !record_.isOpen())
        throw StoreErrors::closedDataset();
    const CellValue* cell = currentCell();
    if (!cell)
        return 0;
    return cell->onServer ? record_.storedSize(columnIndex_) : cell->bytes.size();
}

bool Field::downloadTo(qint64 size, ValueSink& sink, TransferObserver* observer, qint64& received) const
{
    if (!record_.isOpen())
        throw StoreErrors::closedDataset();
    const CellValue* cell = currentCell();
    // No cell at all also answers false, and `received` is then left untouched.
    if (!cell || !cell->onServer)
        return false;
    received = record_.downloadStoredValue(columnIndex_, size, sink, observer);
    return true;
}

void Field::setAsString(const QString& text)
{
    switch (expectedKind_) {
    case ColumnKind::DateTime:
        // Empty text means no date, so it becomes null instead of failing to parse.
        if (text.isEmpty())
            return clear();
        {
            const QDateTime parsed = parseServerDateTime(text.toUtf8());
            if (!parsed.isValid())
                throw StoreErrors::invalidDateTime(text);
            return setAsDateTime(parsed);
        }
    case ColumnKind::String:
        // The cut comes before the conversion to UTF-8, so the limit counts characters, not bytes:
        // 255 accented letters fit in a limit of 255 though they take 510 bytes.
        return store(CellValue::of((maxLength() > 0 ? leftCodePoints(text, maxLength()) : text).toUtf8()));
    default:
        return setAsBytes(text.toUtf8());
    }
}

void Field::setAsDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return clear();
    store(CellValue::of(serverDateTimeText(dateTime, column_)));
}

void Field::setAsBytes(const QByteArray& bytes)
{
    // A large object of zero bytes is no value at all.
    store(bytes.isEmpty() && isLargeObject() ? CellValue::null() : CellValue::of(bytes));
}

void Field::clear()
{
    store(CellValue::null());
}

void Field::revert()
{
    record_.revertValue(fieldIndex_);
}

void Field::store(CellValue value)
{
    record_.setCurrentValue(fieldIndex_, std::move(value));
}

QByteArray Field::serverDateTimeText(const QDateTime& value, const ColumnInfo& column)
{
    switch (column.kind) {
    case ColumnKind::Date:
        return value.date().toString(QStringLiteral("yyyy-MM-dd")).toLatin1();
    case ColumnKind::Time:
        return value.time().toString(QStringLiteral("HH:mm:ss")).toLatin1();
    default:
        break;
    }
    QByteArray text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    if (column.fractionalDigits > 0) {
        // The padding keeps leading zeros: 45 ms gives 45000, then "045000", and with three
        // fractional digits ".045". Unpadded it would read ".450".
        const QByteArray micros = QByteArray::number(value.time().msec() * 1000).rightJustified(6, '0');
        text += '.' + micros.left(column.fractionalDigits);
    }
    return text;
}

QDateTime Field::parseServerDateTime(const QByteArray& text)
{
    // The server's forms: "YYYY-MM-DD", "HH:MM:SS" or "YYYY-MM-DD HH:MM:SS[.ffffff]".
    const QString value = QString::fromLatin1(text).trimmed();
    const qsizetype space = value.indexOf(QLatin1Char(' '));
    // Without a space there is only one part, told apart by its separator: a dash makes it a date,
    // a colon a time. Text with neither leaves both parts empty.
    const QString datePart = space < 0 ? (value.contains(QLatin1Char('-')) ? value : QString()) : value.left(space);
    QString timePart = space < 0 ? (value.contains(QLatin1Char(':')) ? value : QString()) : value.mid(space + 1);

    // A time alone is put on this fixed date, because a QDateTime needs a valid date to be valid
    // itself.
    QDate date = datePart.isEmpty() ? QDate(1899, 12, 30) : QDate::fromString(datePart, QStringLiteral("yyyy-MM-dd"));
    QTime time(0, 0);
    if (!timePart.isEmpty()) {
        int msec = 0;
        const qsizetype dot = timePart.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            // The fraction is padded on the right before it is cut to milliseconds: ".5" becomes
            // "500", and ".123456" becomes "123", dropping the finer digits.
            msec = timePart.mid(dot + 1).leftJustified(3, QLatin1Char('0')).left(3).toInt();
            // The fraction has to go before parsing, since the format below would reject it.
            timePart.truncate(dot);
        }
        time = QTime::fromString(timePart, QStringLiteral("HH:mm:ss"));
        if (time.isValid())
            time = time.addMSecs(msec);
    }
    // A date such as "0000-00-00" fails here and comes back as an invalid QDateTime, which
    // setAsDateTime() would store as null.
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}
