#include "store/ListWindow.h"

#include "store/KeyedRowSource.h"
#include "store/PreparedStatement.h"
#include "store/SqlTable.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace {

// Up to this many rows a count on the server costs a few milliseconds, and
// the numbers of rows read in the middle come out right.
constexpr qint64 countedBelow = 50000;

int indexOfKey(const KeyOrder& order, const std::vector<Record>& rows, const Record& key)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (order.keyOf(rows[i]) == key)
            return int(i);
    return -1;
}

// A key of one number, as a number.
std::optional<double> numberOf(const Record& key)
{
    if (key.size() != 1 || key.front().isNull)
        return std::nullopt;
    bool ok = false;
    const double value = key.front().bytes.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

}

ListWindow::ListWindow(DbConnection& connection, QString tableName, std::vector<ColumnInfo> columns, int windowSize)
    : connection_(connection), tableName_(std::move(tableName)), columns_(std::move(columns)),
      windowSize_(std::max(2, windowSize)), window_(columns_)
{
}

void ListWindow::setFilter(QString text, QStringList columnNames, std::optional<int> contentWordLength)
{
    filterText_ = std::move(text);
    filterColumns_ = std::move(columnNames);
    contentFilter_.reset();
    if (contentWordLength && !filterText_.isEmpty())
        contentFilter_.emplace(filterText_, *contentWordLength);
}

void ListWindow::setCondition(QByteArray condition, std::vector<SqlParameter> parameters)
{
    condition_ = std::move(condition);
    conditionParameters_ = std::move(parameters);
}

std::vector<ColumnInfo> ListWindow::filteredColumns() const
{
    std::vector<ColumnInfo> filtered;
    for (const QString& name : filterColumns_) {
        const auto found = std::find_if(columns_.begin(), columns_.end(), [&name](const ColumnInfo& column) {
            return column.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        // One the table did not report keeps the form that holds for a column
        // of any kind: its value converted.
        filtered.push_back(found != columns_.end() ? *found : ColumnInfo{name, ColumnKind::Blob});
    }
    return filtered;
}

QByteArray ListWindow::filterCondition(std::vector<SqlParameter>& parameters, bool overEveryRow) const
{
    QByteArray condition;
    if (!condition_.isEmpty()) {
        condition = "(" + condition_ + ")";
        parameters.insert(parameters.end(), conditionParameters_.begin(), conditionParameters_.end());
    }
    if (filterText_.isEmpty())
        return condition;
    QByteArray filter = SqlTable::containsCondition(filteredColumns(), filterText_, parameters);
    if (contentFilter_) {
        const QByteArray table = quotedIdentifier(tableName_);
        filter += " OR " + (overEveryRow ? contentFilter_->conditionOverEveryRow(table, parameters)
                                         : contentFilter_->condition(table, parameters));
        filter = "(" + filter + ")";
    }
    return condition.isEmpty() ? filter : condition + " AND " + filter;
}

bool ListWindow::filtered() const
{
    return !filterText_.isEmpty() || !condition_.isEmpty();
}

SqlTable::KeysetSelection ListWindow::selection() const
{
    SqlTable::KeysetSelection selection;
    selection.condition = filterCondition(selection.conditionValues);
    if (contentFilter_)
        selection.extra = contentFilter_->snippet(quotedIdentifier(tableName_), selection.extraValues);
    return selection;
}

KeysetReader ListWindow::reader() const
{
    KeysetReader reader(connection_, tableName_, columns_);
    reader.setSelection(selection());
    return reader;
}

std::vector<Record> ListWindow::firstFilteredRows()
{
    // A text filter is a pass over the table when few rows hold the text;
    // a condition of the caller's may have an index that serves it better
    // than any split.
    if (filterText_.isEmpty() || !condition_.isEmpty())
        return reader().first(windowSize_);
    if (!parallelScan_)
        parallelScan_ = std::make_unique<ParallelScan>(connection_);
    const SqlTable table(connection_, tableName_, columns_);
    const std::vector<qint64> bounds = parallelScan_->boundsFor(table);
    if (bounds.empty())
        return reader().first(windowSize_);
    // Each piece, and every read of the filter's rows after them, would pay
    // for the ways of checking a text it does not take.
    if (contentFilter_)
        contentFilter_->countFound(connection_);
    // The pieces go to the workers' threads, which may end after this
    // call: what they read with is their own.
    const SqlTable::KeysetSelection filter = selection();
    const auto columns = std::make_shared<const std::vector<ColumnInfo>>(columns_);
    std::vector<ParallelScan::Piece> pieces;
    for (size_t piece = 0; piece <= bounds.size(); ++piece) {
        SqlTable::KeysetSelection inPiece = filter;
        inPiece.condition = "(" + filter.condition + ") AND " +
                            ParallelScan::pieceCondition(table, bounds, piece, inPiece.conditionValues);
        pieces.push_back([tableName = tableName_, columns, inPiece, count = windowSize_](st_mysql* worker) {
            KeysetReader reader(worker, tableName, *columns);
            reader.setSelection(inPiece);
            return reader.first(count);
        });
    }
    std::optional<std::vector<Record>> rows = parallelScan_->read(std::move(pieces), size_t(windowSize_));
    if (!rows)
        return reader().first(windowSize_);
    rows->resize(std::min(rows->size(), size_t(windowSize_)));
    return std::move(*rows);
}

QString ListWindow::snippetOf(const Record& row) const
{
    // The snippet is read after the columns.
    if (!contentFilter_ || row.size() <= columns_.size())
        return {};
    return ContentSearch::snippetText(row.back());
}

// ---- the number of rows ---------------------------------------------------

KeysetReader::Ends ListWindow::readEnds(const KeysetReader::Around* around, bool withFirst)
{
    // The server's estimate reads no row; a small table is counted on the
    // server, in the same statement.
    const SqlTable table(connection_, tableName_, columns_);
    std::vector<SqlParameter> parameters;
    const QByteArray estimate = table.estimatedRowCount(parameters);
    SqlStatement condition;
    condition.text = filterCondition(condition.values, true);
    const QByteArray counted = table.countWhileFewer(countedBelow, condition, parameters);
    return reader().ends(windowSize_, {estimate, counted}, parameters, around, withFirst);
}

void ListWindow::reset(const Record& near)
{
    const KeysetReader::Around around{near, windowSize_ / 2, windowSize_};
    KeysetReader::Ends ends = readAfresh(near.empty() ? nullptr : &around);
    if (!near.empty() && !(atStart_ && atEnd_) && heldRowWithKey(near) < 0)
        takeAround(std::move(ends.around), ends.aroundBefore, near);
}

KeysetReader::Ends ListWindow::readAfresh(const KeysetReader::Around* around)
{
    // Without a filter, both ends, the number of rows and the rows asked for
    // come in one statement. With one, the rows that match at the start come
    // first: they may be all there are, and finding them may take a pass
    // over the table.
    KeysetReader::Ends ends;
    if (!filtered())
        ends = readEnds(around);
    else
        ends.first = firstFilteredRows();
    std::vector<Record> head = std::move(ends.first);
    firstKey_.clear();
    lastKey_.clear();
    if (!head.empty()) {
        firstKey_ = keyOf(head.front());
        lastKey_ = keyOf(head.back());
    }
    if (int(head.size()) < windowSize_) {
        place(std::move(head), 0, true, true);
        return ends;
    }
    // The first rows again would cost the filter's work twice.
    if (filtered())
        ends = readEnds(around, false);
    std::vector<Record>& tail = ends.last;
    lastKey_ = keyOf(tail.back());
    // Ends that overlap are the whole table.
    const int overlap = indexOfKey(KeyOrder(columns_), head, keyOf(tail.front()));
    if (overlap >= 0) {
        head.insert(head.end(), std::make_move_iterator(tail.begin() + qsizetype(head.size()) - overlap),
                    std::make_move_iterator(tail.end()));
        place(std::move(head), 0, true, true);
        return ends;
    }
    estimateCount(head, ends.also);
    place(std::move(head), 0, true, false);
    return ends;
}

void ListWindow::estimateCount(const std::vector<Record>& head, const Record& facts)
{
    const qint64 tableRows = facts.empty() ? 0 : facts[0].bytes.toLongLong();
    qint64 estimate = tableRows;
    numbers_.exact = tableRows < countedBelow;
    if (numbers_.exact) {
        estimate = facts.size() < 2 ? 0 : facts[1].bytes.toLongLong();
    } else if (filtered()) {
        // The rows that pass are taken to lie as densely over the keys as
        // those of the first window do.
        const auto first = numberOf(firstKey_);
        const auto headEnd = numberOf(keyOf(head.back()));
        const auto last = numberOf(lastKey_);
        estimate = first && headEnd && last && *headEnd > *first
                       ? qint64(double(head.size()) * (*last - *first + 1) / (*headEnd - *first + 1))
                       : tableRows / 2;
        estimate = std::min(estimate, tableRows);
    }
    // Two windows that do not overlap hold at least that many rows.
    numbers_.count = int(std::clamp<qint64>(estimate, 2 * qint64(windowSize_), INT_MAX));
}

void ListWindow::reread()
{
    const Record low = window_.lowKey();
    const int base = numbers_.base;
    const int held = std::max(heldCount(), windowSize_);
    const bool wasAtStart = atStart_;
    const bool wasAtEnd = atEnd_;
    // The rows from where the window started come with the ends.
    const KeysetReader::Around from{low, 0, held};
    const bool inTheMiddle = !low.empty() && !wasAtStart && !wasAtEnd;
    KeysetReader::Ends ends = readAfresh(inTheMiddle ? &from : nullptr);
    if (atEnd_ || low.empty() || wasAtStart)
        return;
    if (wasAtEnd)
        return readEnd(held);
    std::vector<Record> rows(std::make_move_iterator(ends.around.begin() + ends.aroundBefore),
                             std::make_move_iterator(ends.around.end()));
    const bool end = int(rows.size()) < held;
    place(std::move(rows), base, false, end);
}

// ---- the rows held --------------------------------------------------------

const Record* ListWindow::row(int index) const
{
    const int at = index - numbers_.base;
    return at >= 0 && at < heldCount() ? &window_.at(at) : nullptr;
}

int ListWindow::heldRowWithKey(const Record& key) const
{
    const int at = window_.rowWithKey(key);
    return at < 0 ? -1 : numbers_.base + at;
}

void ListWindow::place(std::vector<Record> rows, int base, bool atStart, bool atEnd)
{
    window_.replace(std::move(rows));
    numbers_.base = base;
    atStart_ = atStart;
    atEnd_ = atEnd;
    settle();
}

void ListWindow::settle()
{
    numbers_ = renumbered(heldCount(), numbers_, atStart_, atEnd_);
}

void ListWindow::trim(bool keepBack)
{
    const int limit = 3 * windowSize_;
    if (heldCount() <= limit)
        return;
    if (keepBack) {
        numbers_.base += window_.trimFront(limit, heldCount());
        atStart_ = false;
    } else {
        window_.trimBack(limit, -1);
        atEnd_ = false;
    }
}

// ---- reading what is asked for --------------------------------------------

void ListWindow::ensure(int first, int last)
{
    const int count = numbers_.count;
    const int base = numbers_.base;
    if (count == 0)
        return;
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, first, count - 1);
    const int heldEnd = base + heldCount();
    if (first >= base && last < heldEnd)
        return;
    // Enough rows to show the range with a margin; never more than a few windows.
    const int wanted = std::min(2 * windowSize_, std::max(windowSize_, last - first + 1 + windowSize_ / 2));
    if (last >= count - windowSize_ && !atEnd_)
        readEnd(std::min(2 * windowSize_, std::max(windowSize_, count - first)));
    else if (first < windowSize_ && !atStart_)
        readStart(std::min(2 * windowSize_, std::max(windowSize_, last + 1)));
    // Past an edge of the rows held, or running over it, two windows on:
    // paging through costs a read every few screens, not one a screen.
    else if (!window_.empty() && first >= base && first - heldEnd < windowSize_)
        readAfter(2 * windowSize_);
    else if (!window_.empty() && last < heldEnd && base - last <= windowSize_)
        readBefore(2 * windowSize_);
    else
        jumpTo(first, wanted);
}

void ListWindow::take(std::vector<Record> rows)
{
    if (filterText_.isEmpty() && !rows.empty())
        extendWith(std::move(rows), false, false);
}

void ListWindow::readStart(int rows)
{
    std::vector<Record> read = reader().first(rows);
    const bool end = int(read.size()) < rows;
    place(std::move(read), 0, true, end);
}

void ListWindow::readEnd(int rows)
{
    std::vector<Record> read = reader().last(rows);
    const bool start = int(read.size()) < rows;
    const int base = numbers_.count - int(read.size());
    place(std::move(read), base, start, true);
}

void ListWindow::readAfter(int rows)
{
    if (atEnd_)
        return;
    KeyedRowSource source(reader());
    atEnd_ = window_.readAfter(source, rows).read < rows;
    trim(true);
    settle();
}

void ListWindow::readBefore(int rows)
{
    if (atStart_)
        return;
    KeyedRowSource source(reader());
    const int read = window_.readBefore(source, rows).read;
    atStart_ = read < rows;
    numbers_.base -= read;
    trim(false);
    settle();
}

void ListWindow::jumpTo(int first, int rows)
{
    const Record key = keyNear(first);
    if (key.empty())
        return readStart(rows);
    int before = 0;
    std::vector<Record> read = reader().around(key, windowSize_ / 2, rows, before);
    placeAround(std::move(read), before, first - before, rows);
}

void ListWindow::placeAround(std::vector<Record> rows, int before, int base, int fromRows)
{
    const bool start = before < windowSize_ / 2;
    const bool end = int(rows.size()) - before < fromRows;
    place(std::move(rows), base, start, end);
}

int ListWindow::locate(const Record& key)
{
    if (const int held = heldRowWithKey(key); held >= 0)
        return held;
    // Every row is held: one not among them is not in the list, and asking
    // the server again would cost a filter with few matches a second pass.
    if (atStart_ && atEnd_)
        return -1;
    int before = 0;
    std::vector<Record> read = reader().around(key, windowSize_ / 2, windowSize_, before);
    return takeAround(std::move(read), before, key);
}

int ListWindow::takeAround(std::vector<Record> read, int before, const Record& key)
{
    if (before >= int(read.size()) || keyOf(read[size_t(before)]) != key)
        return -1;
    if (extendWith(read, before < windowSize_ / 2, int(read.size()) - before < windowSize_))
        return heldRowWithKey(key);
    const int index = indexNear(key);
    placeAround(std::move(read), before, index - before, windowSize_);
    return heldRowWithKey(key);
}

bool ListWindow::extendWith(std::vector<Record> read, bool start, bool end)
{
    // Rows read next to the window join it and keep its numbers.
    if (window_.empty())
        return false;
    const KeyOrder order(columns_);
    // An end already reached stays so when nothing comes past it.
    if (const int at = indexOfKey(order, read, window_.highKey()); at >= 0) {
        atEnd_ = end || (atEnd_ && at + 1 == int(read.size()));
        read.erase(read.begin(), read.begin() + at + 1);
        window_.append(std::move(read));
        trim(true);
    } else if (const int at = indexOfKey(order, read, window_.lowKey()); at >= 0) {
        atStart_ = start || (atStart_ && at == 0);
        read.resize(size_t(at));
        numbers_.base -= window_.prepend(std::move(read)).joined;
        trim(false);
    } else {
        // Not next to the window: the caller places them.
        return false;
    }
    settle();
    return true;
}

// ---- numbers and keys -----------------------------------------------------

Record ListWindow::keyNear(int index) const
{
    const auto first = numberOf(firstKey_);
    const auto last = numberOf(lastKey_);
    if (!first || !last || numbers_.count < 2)
        return {};
    const double value = *first + (*last - *first) * double(index) / double(numbers_.count - 1);
    return {CellValue::of(QByteArray::number(qint64(value)))};
}

int ListWindow::indexNear(const Record& key) const
{
    const auto first = numberOf(firstKey_);
    const auto last = numberOf(lastKey_);
    const auto value = numberOf(key);
    if (!first || !last || !value || *last <= *first)
        return numbers_.count / 2;
    return int(std::clamp((*value - *first) / (*last - *first), 0.0, 1.0) * (numbers_.count - 1));
}
