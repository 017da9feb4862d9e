#include "store/DocumentTable.h"

#include "store/RowWriter.h"
#include "store/StoreErrors.h"
#include "store/StoredValue.h"

namespace {

int columnNamed(const std::vector<ColumnInfo>& columns, const QString& name)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

}

DocumentTable::DocumentTable(DbConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection)
{
}

DocumentTable::~DocumentTable()
{
    // Whoever listened is being torn down with us.
    blockSignals(true);
    close();
}

Field* DocumentTable::findField(const QString& name)
{
    for (Field* field : fields())
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

// ---- opening and closing --------------------------------------------------

void DocumentTable::checkColumns(const std::vector<ColumnInfo>& columns)
{
    for (Field* field : fields()) {
        const int index = columnNamed(columns, field->fieldName());
        if (index < 0)
            throw StoreErrors::fieldNotFound(field->fieldName());
        field->checkColumn(columns[size_t(index)]);
    }
}

void DocumentTable::bindFields(const std::vector<ColumnInfo>& columns)
{
    for (Field* field : fields()) {
        const int index = columnNamed(columns, field->fieldName());
        field->bindTo(index, columns[size_t(index)]);
    }
}

TableContents DocumentTable::readTable()
{
    // The remarks are shown and read whole; the attachment, and any other
    // large object, stays on the server until a command needs it.
    return TableReader(connection_, tableName_)
        .readAll([this](const auto& columns) { checkColumns(columns); }, {tTablaobservacion.fieldName()});
}

void DocumentTable::open()
{
    if (isOpen())
        return;
    if (connection_.isOpen())
        connection_.ensureAlive();
    else
        connection_.open();
    TableContents contents = readTable();
    columns_ = std::move(contents.columns);
    rows_ = std::move(contents.rows);
    bindFields(columns_);
    current_ = rows_.empty() ? -1 : 0;
    buffer_.clear();
    modified_ = false;
    state_ = RecordState::Browse;
    bof_ = true;
    eof_ = rows_.empty();
    notifyAll();
}

void DocumentTable::close() noexcept
{
    if (!isOpen())
        return;
    // A record still being edited is dropped without being stored.
    state_ = RecordState::Inactive;
    rows_.clear();
    rows_.shrink_to_fit();
    buffer_.clear();
    current_ = -1;
    modified_ = false;
    bof_ = eof_ = true;
    notifyAll();
}

void DocumentTable::checkOpen() const
{
    if (!isOpen())
        throw StoreErrors::closedDataset();
}

// ---- the current record ---------------------------------------------------

const CellValue* DocumentTable::currentValue(int column) const
{
    if (isEditing())
        return &buffer_[size_t(column)];
    if (current_ < 0)
        return nullptr;
    return &rows_[size_t(current_)][size_t(column)];
}

const Record* DocumentTable::rowOnServer() const
{
    checkOpen();
    // A record being added has nothing on the server yet. The row as it was
    // read, not the edit buffer, is how the server knows it.
    if (current_ < 0 || state_ == RecordState::Insert)
        return nullptr;
    return &rows_[size_t(current_)];
}

CellValue DocumentTable::storedValue(int column) const
{
    const Record* row = rowOnServer();
    return row ? readStoredValue(connection_, tableName_, columns_, *row, column) : CellValue::null();
}

qint64 DocumentTable::storedSize(int column) const
{
    const Record* row = rowOnServer();
    return row ? readStoredSize(connection_, tableName_, columns_, *row, column) : 0;
}

void DocumentTable::setCurrentValue(int fieldIndex, CellValue value)
{
    checkOpen();
    if (!isEditing())
        throw StoreErrors::notEditing();
    buffer_[size_t(fields()[size_t(fieldIndex)]->columnIndex())] = std::move(value);
    modified_ = true;
    emit fieldChanged(fieldIndex);
}

// ---- editing and storing --------------------------------------------------

void DocumentTable::edit()
{
    checkOpen();
    if (isEditing())
        return;
    if (rows_.empty())
        return insert();
    buffer_ = rows_[size_t(current_)];
    modified_ = false;
    state_ = RecordState::Edit;
    emit stateChanged();
}

void DocumentTable::insert()
{
    checkOpen();
    leaveEditState();
    buffer_ = Record(columns_.size());
    insertPosition_ = current_ < 0 ? 0 : current_;
    modified_ = false;
    state_ = RecordState::Insert;
    // The begin and end marks stay: only opening and moving set or clear them.
    notifyAll();
    if (afterInsert_)
        afterInsert_(*this);
}

void DocumentTable::post()
{
    checkOpen();
    if (!isEditing())
        return;
    writePendingEdits();
    RowWriter writer(connection_, tableName_, columns_);
    if (state_ == RecordState::Insert) {
        Record stored = writer.insert(buffer_);
        rows_.insert(rows_.begin() + insertPosition_, std::move(stored));
        current_ = insertPosition_;
    } else {
        writer.update(rows_[size_t(current_)], buffer_);
        rows_[size_t(current_)] = std::move(buffer_);
    }
    finishEditing();
}

void DocumentTable::cancel()
{
    checkOpen();
    if (isEditing())
        finishEditing();
}

void DocumentTable::deleteRecord()
{
    checkOpen();
    if (state_ == RecordState::Insert)
        return cancel();
    if (rows_.empty())
        throw StoreErrors::emptyDataset();
    RowWriter(connection_, tableName_, columns_).remove(rows_[size_t(current_)]);
    rows_.erase(rows_.begin() + current_);
    current_ = std::min(current_, int(rows_.size()) - 1);
    finishEditing();
}

void DocumentTable::finishEditing()
{
    buffer_.clear();
    modified_ = false;
    state_ = RecordState::Browse;
    clearMarks();
    notifyAll();
}

void DocumentTable::writePendingEdits()
{
    if (isEditing() && pendingEditWriter_)
        pendingEditWriter_();
}

void DocumentTable::leaveEditState()
{
    if (!isEditing())
        return;
    writePendingEdits();
    if (modified_)
        post();
    else
        cancel();
}

// ---- re-reading -----------------------------------------------------------

Record DocumentTable::relocationKey() const
{
    Record key;
    if (current_ < 0)
        return key;
    for (const Field* field : {&tTablacodigo, &tTablaficherodescripcion, &tTablaficherorutafisica, &tTablafechaalta})
        key.push_back(rows_[size_t(current_)][size_t(field->columnIndex())]);
    return key;
}

int DocumentTable::locate(const Record& key) const
{
    if (key.empty())
        return -1;
    const int columns[] = {tTablacodigo.columnIndex(), tTablaficherodescripcion.columnIndex(),
                           tTablaficherorutafisica.columnIndex(), tTablafechaalta.columnIndex()};
    for (size_t row = 0; row < rows_.size(); ++row) {
        bool same = true;
        for (size_t i = 0; i < key.size() && same; ++i)
            same = rows_[row][size_t(columns[i])] == key[i];
        if (same)
            return int(row);
    }
    return -1;
}

void DocumentTable::refresh()
{
    checkOpen();
    leaveEditState();
    const Record key = relocationKey();
    connection_.ensureAlive();
    // The rows in hand stay until the new ones are all read, so a refresh
    // that fails leaves the table as it was.
    TableContents contents = readTable();
    columns_ = std::move(contents.columns);
    rows_ = std::move(contents.rows);
    bindFields(columns_);
    const int found = locate(key);
    current_ = found >= 0 ? found : (rows_.empty() ? -1 : 0);
    clearMarks();
    notifyAll();
}

// ---- moving ---------------------------------------------------------------

void DocumentTable::first()
{
    checkOpen();
    leaveEditState();
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = false;
    emit recordChanged();
}

void DocumentTable::last()
{
    checkOpen();
    leaveEditState();
    current_ = int(rows_.size()) - 1;
    bof_ = false;
    eof_ = true;
    emit recordChanged();
}

void DocumentTable::next()
{
    checkOpen();
    leaveEditState();
    clearMarks();
    if (current_ + 1 < int(rows_.size()))
        ++current_;
    else
        eof_ = true;
    emit recordChanged();
}

void DocumentTable::prior()
{
    checkOpen();
    leaveEditState();
    clearMarks();
    if (current_ > 0)
        --current_;
    else
        bof_ = true;
    emit recordChanged();
}

void DocumentTable::moveTo(int row)
{
    checkOpen();
    const size_t rowsBefore = rows_.size();
    leaveEditState();
    // A new record stored on the way takes its place before the rows after it.
    if (rows_.size() > rowsBefore && row >= insertPosition_)
        ++row;
    if (row < 0 || row >= int(rows_.size()))
        return;
    clearMarks();
    current_ = row;
    emit recordChanged();
}

void DocumentTable::clearMarks()
{
    bof_ = eof_ = false;
}

void DocumentTable::notifyAll()
{
    emit stateChanged();
    emit recordChanged();
}

void stampCreationDate(DocumentTable& table)
{
    table.tTablafechaalta.setAsDateTime(QDateTime::currentDateTime());
}
