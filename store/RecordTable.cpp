/*
 * Keeps a window of a table's rows in memory with one of them current, and lets that row be
 * browsed, edited, stored, deleted and searched for. With a primary key the window is read and
 * extended by key; without one it holds the whole table. Opening and re-reading gather a Contents
 * first, and takeContents() then installs columns, field bindings and rows together, so a failed
 * read leaves the old ones in place. Edits go to buffer_ while the window keeps the row as read,
 * which storing compares against. Moves settle an edit under way through leaveEditState(), then
 * set the position, then notify.
 */
#include "store/RecordTable.h"

#include "common/UserCancelled.h"

#include "store/RowWriter.h"
#include "store/ServerFind.h"
#include "store/SqlTable.h"
#include "store/StoreErrors.h"
#include "store/StoredValue.h"

#include <algorithm>

namespace {

// Returns -1 when no column has the name. MySQL column names are not case-sensitive, so a field
// may spell its name differently from the table.
int columnNamed(const std::vector<ColumnInfo>& columns, const QString& name)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

}

RecordTable::RecordTable(DbConnection& connection, TableSchema schema, QObject* parent)
    : QObject(parent), connection_(connection), tableName_(std::move(schema.tableName))
{
    // fields_, relocates_ and searched_ grow in step, so one index serves all three; columnsOf()
    // and relocatingColumns() depend on that.
    for (FieldSchema& field : schema.fields) {
        ownedFields_.push_back(std::make_unique<Field>(*this, int(fields_.size()), field));
        fields_.push_back(ownedFields_.back().get());
        relocates_.push_back(field.relocates);
        searched_.push_back(field.searched);
        if (!field.staysOnServer)
            largeObjectsRead_ << field.name;
    }
    connection_.describeInEverySession(tableName_);
}

RecordTable::~RecordTable()
{
    // Whoever listened is being torn down with us.
    blockSignals(true);
    close();
}

Field* RecordTable::findField(const QString& name)
{
    for (Field* field : fields_)
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    return nullptr;
}

std::vector<int> RecordTable::searchedColumns() const
{
    return columnsOf(searched_);
}

// ---- opening and closing --------------------------------------------------

void RecordTable::checkColumns(const std::vector<ColumnInfo>& columns)
{
    // A missing column throws here, before takeContents() has touched the columns, bindings or
    // window in use.
    for (Field* field : fields_) {
        const int index = columnNamed(columns, field->fieldName());
        if (index < 0)
            throw StoreErrors::fieldNotFound(field->fieldName());
        field->checkColumn(columns[size_t(index)]);
    }
}

void RecordTable::bindFields(const std::vector<ColumnInfo>& columns)
{
    // The index needs no test for -1: columns that get this far were handed to checkColumns() by
    // describedColumns(), or are the ones the fields are bound to already.
    for (Field* field : fields_) {
        const int index = columnNamed(columns, field->fieldName());
        field->bindTo(index, columns[size_t(index)]);
    }
}

std::vector<ColumnInfo> RecordTable::describedColumns()
{
    return TableReader(connection_, tableName_)
        .readColumns([this](const auto& columns) { checkColumns(columns); }, largeObjectsRead_);
}

RecordTable::Contents RecordTable::readContents(const Record* relocation, bool describe)
{
    // The table's definition comes with each new session; an open table
    // reads with the one it has, and a table altered since shows in the
    // reads themselves, which then describe it again.
    Contents contents;
    if (!describe && isOpen()) {
        contents.columns = columns_;
        try {
            readRowsInto(contents, relocation, true);
            return contents;
        } catch (const TableChanged&) {
            // Dropped before describedColumns() runs below, which could otherwise be given the
            // outdated definition again.
            connection_.forgetDescription(tableName_);
        }
    }
    contents.columns = describedColumns();
    readRowsInto(contents, relocation, false);
    return contents;
}

void RecordTable::readRowsInto(Contents& contents, const Record* relocation, bool noticeChanges)
{
    const std::unique_ptr<RowSource> source = rowSource(contents.columns, noticeChanges);
    // The current record is looked up by its key; the window around it is
    // read only when the row holding that key is still the same record.
    if (const Record key = relocation ? currentKeyIn(contents.columns) : Record(); !key.empty())
        contents.rows = windowAround(*source, key, relocation, contents.columns, contents.current);
    // Still negative when there was no key to look up or its row is no longer the same record; the
    // rows then come from the opening window instead.
    if (contents.current < 0)
        contents.rows = source->opening(windowSize_);
}

Record RecordTable::currentKeyIn(const std::vector<ColumnInfo>& columns) const
{
    // After an ALTER TABLE the key read finds the row again only when the
    // key is still made of the same columns.
    const KeyOrder order(columns_);
    if (current_ < 0 || order.keyColumnList() != KeyOrder(columns).keyColumnList())
        return {};
    return order.keyOf(window_.at(current_));
}

void RecordTable::readNoticingChanges(const std::function<void()>& read)
{
    try {
        read();
    } catch (const TableChanged&) {
        // Taken before reread(), which replaces columns_ and with it the key to compare.
        const QByteArray keyBefore = KeyOrder(columns_).keyColumnList();
        reread(true);
        // With another key, a read that went from a key of the old one
        // would go from nowhere: the window read anew stands instead.
        if (readsByKey_ && KeyOrder(columns_).keyColumnList() == keyBefore)
            read();
    }
}

void RecordTable::takeContents(Contents contents)
{
    // The window and the fields get the new columns before the new rows go in, since both find
    // values by column position.
    columns_ = std::move(contents.columns);
    readsByKey_ = hasPrimaryKey(columns_);
    window_.setColumns(columns_);
    bindFields(columns_);
    replaceWindow(std::move(contents.rows));
}

void RecordTable::open()
{
    if (isOpen())
        return;
    if (connection_.isOpen())
        connection_.ensureAlive();
    else
        connection_.open();
    // The state turns to Browse only after this has succeeded, so a table that cannot be read
    // stays closed. An empty one opens at position -1 with both marks set.
    takeContents(readContents(nullptr, false));
    buffer_.clear();
    modified_ = false;
    state_ = RecordState::Browse;
    setPosition(window_.empty() ? -1 : 0, {.bof = true, .eof = window_.empty()});
    notifyAll();
}

void RecordTable::close() noexcept
{
    if (!isOpen())
        return;
    // A record still being edited is dropped without being stored.
    state_ = RecordState::Inactive;
    replaceWindow({});
    buffer_.clear();
    modified_ = false;
    setPosition(-1, {.bof = true, .eof = true});
    notifyAll();
}

void RecordTable::checkOpen() const
{
    if (!isOpen())
        throw StoreErrors::closedDataset();
}

// ---- the current record ---------------------------------------------------

const CellValue* RecordTable::currentValue(int column) const
{
    // Asked first because a record being added to an empty table has a buffer but no current row.
    if (isEditing())
        return &buffer_[size_t(column)];
    if (current_ < 0)
        return nullptr;
    return &window_.at(current_)[size_t(column)];
}

const Record* RecordTable::rowOnServer() const
{
    checkOpen();
    // A record being added has nothing on the server yet. The row as it was
    // read, not the edit buffer, is how the server knows it.
    if (current_ < 0 || state_ == RecordState::Insert)
        return nullptr;
    return &window_.at(current_);
}

CellValue RecordTable::storedValue(int column) const
{
    const Record* row = rowOnServer();
    return row ? readStoredValue(connection_, tableName_, columns_, *row, column) : CellValue::null();
}

qint64 RecordTable::storedSize(int column) const
{
    const Record* row = rowOnServer();
    return row ? readStoredSize(connection_, tableName_, columns_, *row, column) : 0;
}

qint64 RecordTable::downloadStoredValue(int column, qint64 size, ValueSink& sink, TransferObserver* observer) const
{
    const Record* row = rowOnServer();
    // The leading :: reaches the free function; without it the name would find this method, which
    // hides it.
    return row ? ::downloadStoredValue(connection_, tableName_, columns_, *row, column, size, sink, observer) : 0;
}

void RecordTable::setCurrentValue(int fieldIndex, CellValue value)
{
    checkOpen();
    if (!isEditing())
        throw StoreErrors::notEditing();
    // Callers count in fields, the buffer in table columns, so the index is translated here; the
    // signal carries the field's index again.
    buffer_[size_t(fields_[size_t(fieldIndex)]->columnIndex())] = std::move(value);
    modified_ = true;
    emit fieldChanged(fieldIndex);
}

void RecordTable::revertValue(int fieldIndex)
{
    // The window still holds the row as read, so the old value comes from there, or is null for a
    // record being added. Going through setCurrentValue() marks the record as modified.
    const Record* row = rowOnServer();
    const size_t column = size_t(fields_[size_t(fieldIndex)]->columnIndex());
    setCurrentValue(fieldIndex, row ? (*row)[column] : CellValue::null());
}

// ---- editing and storing --------------------------------------------------

void RecordTable::edit()
{
    checkOpen();
    if (isEditing())
        return;
    if (window_.empty())
        return insert();
    // A copy: the row in the window must keep its values as read, for post() and storeEdits() to
    // compare with.
    buffer_ = window_.at(current_);
    modified_ = false;
    state_ = RecordState::Edit;
    emit stateChanged();
}

void RecordTable::insert()
{
    checkOpen();
    // Comes before the buffer is reset and the position taken, as it may store the record being
    // edited and move current_. If storing throws, that edit is still under way.
    leaveEditState();
    buffer_ = Record(columns_.size());
    // The new row goes in front of the current one, or to 0 when there is none. current_ itself
    // stays put, so cancel() returns to the same row.
    insertPosition_ = current_ < 0 ? 0 : current_;
    modified_ = false;
    state_ = RecordState::Insert;
    // The begin and end marks stay: only opening and moving set or clear them.
    notifyAll();
    // Called last, with buffer and state in place, so that it can fill in values through
    // setCurrentValue().
    if (afterInsert_)
        afterInsert_();
}

void RecordTable::post()
{
    checkOpen();
    if (!isEditing())
        return;
    // Has to precede the comparisons below, as it may still change the buffer.
    writePendingEdits();
    std::vector<int> changed;
    if (state_ == RecordState::Insert) {
        for (size_t i = 0; i < buffer_.size(); ++i)
            if (!buffer_[i].isNull)
                changed.push_back(int(i));
        // The window gets the row the writer returns, not the buffer, and the key is taken from it
        // before it is moved away.
        Record stored = RowWriter(connection_, tableName_, columns_).insert(buffer_);
        const Record key = KeyOrder(columns_).keyOf(stored);
        window_.place(insertPosition_, std::move(stored));
        finishEditing(insertPosition_);
        emit rowStored(key, changed);
        return;
    }
    // Collects column indexes, not field indexes: with only the second and fourth values edited,
    // changed is {1, 3}. It must run before setRow() replaces the row compared with.
    for (size_t i = 0; i < buffer_.size(); ++i)
        if (!(buffer_[i] == window_.at(current_)[i]))
            changed.push_back(int(i));
    // If this throws, state and buffer are untouched and the user is still editing the record.
    storeEdits();
    const Record key = KeyOrder(columns_).keyOf(buffer_);
    window_.setRow(current_, std::move(buffer_));
    finishEditing(current_);
    emit rowStored(key, changed);
}

void RecordTable::storeEdits()
{
    RowWriter writer(connection_, tableName_, columns_);
    const Record& original = window_.at(current_);
    // The columns that differ on the server from the row as read; none means the update is done.
    // Otherwise the overwrite needs a yes, and having nobody to ask counts as a no.
    const std::vector<size_t> changedByOthers = writer.update(original, buffer_);
    if (changedByOthers.empty())
        return;
    if (!overwriteQuestion_ || !overwriteQuestion_(fieldNamesOf(changedByOthers)))
        throw UserCancelled();
    writer.overwrite(original, buffer_);
}

QStringList RecordTable::fieldNamesOf(const std::vector<size_t>& columns) const
{
    QStringList names;
    // Names come in field order. A column without a field is left out, so the list can be shorter
    // than the columns given.
    for (const Field* field : fields_)
        if (std::find(columns.begin(), columns.end(), size_t(field->columnIndex())) != columns.end())
            names << field->fieldName();
    return names;
}

void RecordTable::cancel()
{
    checkOpen();
    if (isEditing())
        finishEditing(current_);
}

void RecordTable::deleteRecord()
{
    checkOpen();
    // A record being added is not on the server yet, so dropping the buffer is all there is to do.
    if (state_ == RecordState::Insert)
        return cancel();
    if (window_.empty())
        throw StoreErrors::emptyDataset();
    RowWriter(connection_, tableName_, columns_).remove(window_.at(current_));
    window_.erase(current_);
    // The following row becomes current, read by key when it lies past the
    // window; after the last row, the new last one.
    if (current_ >= window_.size() && readAfterWindow() == 0 && window_.empty())
        readBeforeWindow();
    // Deleting row 4 of 5 leaves 4 rows; if nothing follows, min(4, 3) makes row 3 current. With
    // no rows left at all, size() - 1 gives -1, the position for no record.
    finishEditing(std::min(current_, window_.size() - 1));
}

void RecordTable::finishEditing(int row)
{
    // Buffer and state are settled before anyone is notified, so a listener that calls
    // currentValue() gets the window's row, not the buffer.
    buffer_.clear();
    modified_ = false;
    state_ = RecordState::Browse;
    setPosition(row, {});
    notifyAll();
}

void RecordTable::writePendingEdits()
{
    if (isEditing() && pendingEditWriter_)
        pendingEditWriter_();
}

void RecordTable::leaveEditState()
{
    if (!isEditing())
        return;
    // Comes before the test of modified_, which the pending edits may set; otherwise a change not
    // yet written to the buffer would be cancelled.
    writePendingEdits();
    if (modified_)
        post();
    else
        cancel();
}

// ---- re-reading -----------------------------------------------------------

std::vector<int> RecordTable::columnsOf(const std::vector<bool>& marked) const
{
    std::vector<int> columns;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (marked[i])
            columns.push_back(fields_[i]->columnIndex());
    return columns;
}

Record RecordTable::relocationKey() const
{
    // The current row's values in the relocating fields, in field order. relocatingColumns() lists
    // its columns in the same order, so relocatesTo() can compare them index by index.
    Record key;
    if (current_ < 0)
        return key;
    for (int column : columnsOf(relocates_))
        key.push_back(window_.at(current_)[size_t(column)]);
    return key;
}

std::vector<int> RecordTable::relocatingColumns(const std::vector<ColumnInfo>& columns) const
{
    // Looked up by name rather than through the fields' bindings, as the columns may be newly
    // described and not bound yet. A column that is gone yields -1, which keeps relocatesTo() from
    // matching.
    std::vector<int> relocating;
    for (size_t i = 0; i < fields_.size(); ++i)
        if (relocates_[i])
            relocating.push_back(columnNamed(columns, fields_[i]->fieldName()));
    return relocating;
}

bool RecordTable::relocatesTo(const Record& row, const Record& key, const std::vector<ColumnInfo>& columns) const
{
    // Without this an empty key would pass the loop unchecked and match every row, so locate()
    // would return row 0.
    if (key.empty())
        return false;
    const std::vector<int> relocating = relocatingColumns(columns);
    for (size_t i = 0; i < key.size(); ++i)
        if (relocating[i] < 0 || !(row[size_t(relocating[i])] == key[i]))
            return false;
    return true;
}

int RecordTable::locate(const Record& key) const
{
    // When several rows have the same relocating values, the first one is taken.
    for (int row = 0; row < window_.size(); ++row)
        if (relocatesTo(window_.at(row), key, columns_))
            return row;
    return -1;
}

void RecordTable::refresh()
{
    checkOpen();
    leaveEditState();
    reread(false);
}

void RecordTable::reread(bool describe)
{
    // Read from the old window, which takeContents() is about to replace.
    const Record key = relocationKey();
    // The rows in hand stay until the new ones are all read, so a re-read
    // that fails leaves the table as it was.
    Contents contents = readContents(&key, describe);
    // Saved before contents is moved from on the next line.
    int found = contents.current;
    takeContents(std::move(contents));
    // takeContents() has set readsByKey_ from the new columns. Without a primary key the row is
    // searched for in the rows just read; if it is not found, the first row becomes current.
    if (!readsByKey_)
        found = locate(key);
    setPosition(found >= 0 ? found : (window_.empty() ? -1 : 0), {});
    notifyAll();
}

// ---- moving ---------------------------------------------------------------

void RecordTable::first()
{
    checkOpen();
    leaveEditState();
    // Without a primary key the window already holds all rows, and only the position changes.
    if (readsByKey_)
        readNoticingChanges([this] { replaceWindow(rowSource()->after({}, windowSize_)); });
    setPosition(window_.empty() ? -1 : 0, {.bof = true});
    emit recordChanged();
}

void RecordTable::last()
{
    checkOpen();
    leaveEditState();
    if (readsByKey_)
        readNoticingChanges([this] { replaceWindow(rowSource()->before({}, windowSize_)); });
    // Gives -1 for an empty window, the position for no record.
    setPosition(window_.size() - 1, {.eof = true});
    emit recordChanged();
}

void RecordTable::next()
{
    checkOpen();
    leaveEditState();
    if (current_ + 1 >= window_.size())
        readAfterWindow();
    // Tested again after the read, which may have added rows. The end mark is set by a step that
    // finds no further row, not by arriving at the last one: from row 3 of 5 next() goes to 4 with
    // the mark clear, and another next() stays at 4 and sets it if nothing follows.
    const bool atLast = current_ + 1 >= window_.size();
    setPosition(atLast ? current_ : current_ + 1, {.eof = atLast});
    emit recordChanged();
}

void RecordTable::prior()
{
    checkOpen();
    leaveEditState();
    if (current_ <= 0)
        readBeforeWindow();
    // Relies on readBeforeWindow() moving current_ along with the rows it puts in front; still at
    // 0, there was nothing before.
    const bool atFirst = current_ <= 0;
    setPosition(atFirst ? current_ : current_ - 1, {.bof = atFirst});
    emit recordChanged();
}

void RecordTable::moveTo(int row)
{
    checkOpen();
    const int rowsBefore = window_.size();
    leaveEditState();
    // A new record stored on the way takes its place before the rows after it.
    if (window_.size() > rowsBefore && row >= insertPosition_)
        ++row;
    if (row < 0 || row >= window_.size())
        return;
    setPosition(row, {});
    emit recordChanged();
}

void RecordTable::setPosition(int row, Marks marks)
{
    // Both marks are replaced each time, so {} clears them. No signal is sent here; callers emit
    // once their state is complete.
    current_ = row;
    bof_ = marks.bof;
    eof_ = marks.eof;
}

void RecordTable::notifyAll()
{
    emit stateChanged();
    emit recordChanged();
}

ParallelScan& RecordTable::parallelScan()
{
    // Made by the first search by key and kept for the later ones.
    if (!parallelScan_)
        parallelScan_ = std::make_unique<ParallelScan>(connection_);
    return *parallelScan_;
}

bool RecordTable::find(const QString& text, const std::vector<int>& columns, TextSearch::Direction direction,
                       const ContentSearch* content)
{
    checkOpen();
    if (!readsByKey_) {
        // The whole table is in memory: it is searched there.
        const int row = TextSearch(text).findRow(window_.rows(), columns, current_, direction);
        // moveTo() also corrects the row number if leaving the edit state stores a new record in
        // front of it.
        if (row >= 0)
            moveTo(row);
        return row >= 0;
    }
    // A record being edited is searched as the server holds it, and stored
    // or dropped only when the search moves.
    const Record from = current_ >= 0 ? window_.keyOf(window_.at(current_)) : Record();
    const std::optional<Record> found =
        ServerFind(connection_, tableName_, columns_, &parallelScan()).find(text, columns, from.empty() ? nullptr : &from,
                                                                            direction, content);
    // Returning before leaveEditState() lets an edit go on undisturbed when nothing is found.
    if (!found)
        return false;
    leaveEditState();
    // A row the window does not hold becomes the window: the moves from it
    // read on at its edges.
    int row = window_.rowWithKey(window_.keyOf(*found));
    if (row < 0) {
        replaceWindow({*found});
        row = 0;
    }
    setPosition(row, {});
    emit recordChanged();
    return true;
}
