#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/ContentSearch.h"
#include "store/DbConnection.h"
#include "store/KeyedRowWindow.h"
#include "store/KeysetReader.h"
#include "store/ListNumbering.h"
#include "store/ParallelScan.h"
#include "store/PreparedStatement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

// The rows a list shows of a table with a primary key, every row or only
// those a condition selects or that hold a text: a window of them, read by key around the rows asked
// for, never the whole table and never by counting rows (no OFFSET).
//
// Rows are numbered from 0 in key order. The number of rows is counted on
// the server for a small table and estimated for a large one; a window read
// at either end of the table is numbered from that end, so the first and
// last rows always have their true numbers, and a window read in the middle
// is numbered by where its key lies between the first and last keys. When
// reads show a number was wrong the window is renumbered, or the count
// corrected, and callers see the held rows move.
class ListWindow {
public:
    // `columns`: the table's key and the columns shown, as the table reader
    // reported them. Reads `windowSize` rows at a time and holds at most three times as many.
    ListWindow(DbConnection& connection, QString tableName, std::vector<ColumnInfo> columns, int windowSize);

    // Only the rows holding `text` in any of `columnNames`, case and accents
    // ignored; empty text: every row. With `contentWordLength` (the
    // shortest word the text index holds), also the rows whose file's text
    // holds the words typed, each row then read with a snippet of that
    // text. Takes effect with the next reset().
    void setFilter(QString text, QStringList columnNames, std::optional<int> contentWordLength = std::nullopt);
    const QString& filterText() const { return filterText_; }
    // Whether the filter also searches the files' text.
    bool searchesContent() const { return contentFilter_.has_value(); }
    // The text around the first word found in a held row's file; empty when
    // the filter does not search the files or the file's text has none.
    QString snippetOf(const Record& row) const;
    // Only the rows for which `condition` holds, SQL with placeholders for
    // `parameters`, whatever the filter. Takes effect with the next reset().
    void setCondition(QByteArray condition, std::vector<SqlParameter> parameters);
    // SQL true for the rows the filter lets through, its values appended to
    // `parameters`; empty without a filter. `overEveryRow`: for a statement
    // that checks every row of the table, such as a count.
    QByteArray filterCondition(std::vector<SqlParameter>& parameters, bool overEveryRow = false) const;

    // Reads the rows at the start and the number of rows afresh, and with
    // them the rows around `near`, the key of a row the caller will look
    // for: without a filter, all in one statement.
    void reset(const Record& near = {});
    // Reads afresh the number of rows and the rows held, from where the window starts.
    void reread();

    int count() const { return numbers_.count; }
    // Whether count() was counted rather than estimated.
    bool countIsExact() const { return numbers_.exact; }
    int firstHeld() const { return numbers_.base; }
    int heldCount() const { return window_.size(); }
    // The row numbered `index`; null when it is not held.
    const Record* row(int index) const;
    const std::vector<ColumnInfo>& columns() const { return columns_; }
    Record keyOf(const Record& row) const { return KeyOrder(columns_).keyOf(row); }
    // The number of the held row with `key`; -1 when none is held.
    int heldRowWithKey(const Record& key) const;

    // Reads what it takes to hold the rows numbered `first` to `last` that exist.
    void ensure(int first, int last);
    // Rows of every row of the table in key order, read by someone else (the
    // form, around its entry): joined to the window, with no read, when they
    // touch it and no filter leaves rows out.
    void take(std::vector<Record> rows);
    // The number of the row with `key`, read with the rows around it when it
    // is not held; -1 when the table has no such row or the filter leaves it out.
    int locate(const Record& key);

private:
    // Whether a filter or a condition leaves rows out.
    bool filtered() const;
    // The filter, the caller's condition and the snippet, as every read of the rows takes them.
    SqlTable::KeysetSelection selection() const;
    KeysetReader reader() const;
    // The first rows the filter lets through, read in pieces at once on a
    // large table.
    std::vector<Record> firstFilteredRows();
    // Both ends of the table, with the server's estimate of its rows and,
    // for a small table, their number, all in one statement; without
    // `withFirst`, only the last rows.
    KeysetReader::Ends readEnds(const KeysetReader::Around* around, bool withFirst = true);
    // What reset() reads, the rows `around` asks for left to the caller.
    KeysetReader::Ends readAfresh(const KeysetReader::Around* around);
    // `facts`: the estimate and the number readEnds() gave.
    void estimateCount(const std::vector<Record>& head, const Record& facts);
    void place(std::vector<Record> rows, int base, bool atStart, bool atEnd);
    void readStart(int rows);
    void readEnd(int rows);
    void readAfter(int rows);
    void readBefore(int rows);
    // The columns the filter searches, as the table reported them.
    std::vector<ColumnInfo> filteredColumns() const;
    // Reads `rows` rows from about row `first` on, numbered by their key.
    void jumpTo(int first, int rows);
    // `rows` read around a key, `before` of them before it, `fromRows`
    // asked for from it on.
    void placeAround(std::vector<Record> rows, int before, int base, int fromRows);
    // Joins rows read in key order to the window when they touch it;
    // `start` and `end`: they reach that end of the table.
    bool extendWith(std::vector<Record> read, bool start, bool end);
    // Places the rows read around `key` (`before` of them before it), or
    // joins them to the window; the number of the row with `key`, -1 when
    // none has it.
    int takeAround(std::vector<Record> read, int before, const Record& key);
    // Numbers the window as its ends say (renumbered()).
    void settle();
    void trim(bool keepBack);
    // The key value interpolated at row `index`; empty when the key is not one number.
    Record keyNear(int index) const;
    // The other way: the row number interpolated for `key`.
    int indexNear(const Record& key) const;

    DbConnection& connection_;
    QString tableName_;
    std::vector<ColumnInfo> columns_;
    int windowSize_;
    QString filterText_;
    QStringList filterColumns_;
    std::optional<ContentSearch> contentFilter_;
    QByteArray condition_;
    std::vector<SqlParameter> conditionParameters_;
    KeyedRowWindow window_;
    ListNumbers numbers_;
    bool atStart_ = true;
    bool atEnd_ = true;
    // The keys of the first and the last row, read with the number of rows.
    Record firstKey_;
    Record lastKey_;
    std::unique_ptr<ParallelScan> parallelScan_;
};
