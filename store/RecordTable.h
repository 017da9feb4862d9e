#pragma once

#include "common/DossavaError.h"
#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/ContentSearch.h"
#include "store/CurrentRecord.h"
#include "store/DbConnection.h"
#include "store/Field.h"
#include "store/StoredValue.h"
#include "store/KeyedRowWindow.h"
#include "store/KeysetReader.h"
#include "store/ParallelScan.h"
#include "store/RecordState.h"
#include "store/RowSource.h"
#include "store/TableReader.h"
#include "store/TableSchema.h"
#include "store/TextSearch.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A table as a window sees it, whatever its columns: a window of rows held in
// memory (large objects left on the server as its schema says), one current
// record, the record state, the begin and end marks, and one field object per
// field of the schema. Edits are made in a buffer and reach the server, one
// statement each, when posted.
//
// A table with a primary key is read in key order a window at a time: moves
// inside the window come from memory, a move past its edge reads the next
// rows by key, and the rows far from the current one are dropped, so the
// rows held stay bounded whatever the table's size. A table without a
// primary key has no order to read by and is read whole.
class RecordTable : public QObject, public CurrentRecord {
    Q_OBJECT

public:
    RecordTable(DbConnection& connection, TableSchema schema, QObject* parent = nullptr);
    ~RecordTable() override;

    const QString& tableName() const { return tableName_; }

    // Rows read at a time in key order (at least 1); the window holds at most
    // twice as many. Takes effect with the next read.
    void setWindowSize(int rows);
    int windowSize() const { return windowSize_; }
    // Whether the rows are read by primary key, a window at a time.
    bool readsByKey() const { return readsByKey_; }

    void open();
    void close() noexcept;
    bool isOpen() const override { return state_ != RecordState::Inactive; }

    RecordState state() const { return state_; }
    bool isEditing() const { return state_ == RecordState::Edit || state_ == RecordState::Insert; }
    bool isModified() const { return modified_; }
    bool isEmpty() const { return window_.empty() && state_ != RecordState::Insert; }
    // The rows in the window and the current one among them.
    int rowCount() const { return window_.size(); }
    int currentRow() const { return current_; }
    bool bof() const { return bof_ || isEmpty(); }
    bool eof() const { return eof_ || isEmpty(); }

    void edit();
    void insert();
    void post();
    void cancel();
    void deleteRecord();
    void refresh();
    void first();
    void prior();
    void next();
    void last();
    // A move straight to a row, counted among rows() as they are before the
    // move; a record being edited is stored or dropped as for any move.
    void moveTo(int row);
    // Moves to the next row (the previous one, backwards) after the current
    // one in key order holding `text` in any of `columns`, case and accents
    // ignored, going round the end once and ending with the current row
    // itself. The server searches every row, not only the window. Returns
    // false, without moving, when no row holds it. With `content` (on a
    // table with a primary key), a row whose file's text holds the words
    // matches too.
    bool find(const QString& text, const std::vector<int>& columns, TextSearch::Direction direction,
              const ContentSearch* content = nullptr);
    // Moves to the row with primary key `key` (values as KeyOrder gives them),
    // read by key wherever it lies, as any move does. Returns false, without
    // moving, when the server has no such row.
    bool moveToKeyOf(const Record& key);

    // The rows in the window, as read or stored; columns as in columns().
    const std::vector<Record>& rows() const { return window_.rows(); }
    // How many times the window was read anew (rather than grown at an
    // edge): a change tells that rows() are all in key order, as read.
    quint64 windowReads() const { return windowReads_; }

    // The field objects, in the schema's order; no other column is reachable.
    const std::vector<Field*>& fields() { return fields_; }
    Field& field(int position) { return *fields_[size_t(position)]; }
    Field* findField(const QString& name);
    // The columns of the fields the schema marks as searched, for find().
    std::vector<int> searchedColumns() const;

    const std::vector<ColumnInfo>& columns() const { return columns_; }

    // The current record, as its fields read and write it.
    const CellValue* currentValue(int column) const override;
    CellValue storedValue(int column) const override;
    qint64 storedSize(int column) const override;
    qint64 downloadStoredValue(int column, qint64 size, ValueSink& sink, TransferObserver* observer) const override;
    void setCurrentValue(int fieldIndex, CellValue value) override;
    void revertValue(int fieldIndex) override;

    // Runs as soon as a new record has been started.
    void setAfterInsert(std::function<void()> handler) { afterInsert_ = std::move(handler); }
    // Asked, before a post, move, insert or refresh, to write text still
    // pending in the controls into the fields; an error it raises stops the operation.
    void setPendingEditWriter(std::function<void()> writer) { pendingEditWriter_ = std::move(writer); }
    // Asked, when another user changed fields of an edited record since it was
    // read and this user changed them too, whether to store over their values;
    // gets those fields' names. Without an answer of yes nothing is stored, the
    // record stays in edit state and the operation that posted it stops
    // (UserCancelled).
    void setOverwriteQuestion(std::function<bool(const QStringList&)> question)
    {
        overwriteQuestion_ = std::move(question);
    }

signals:
    void stateChanged();
    // The current record moved, was reloaded or replaced: every field may differ.
    void recordChanged();
    void fieldChanged(int fieldIndex);
    // A post stored the row with primary key `key`, with new values in `columns`.
    void rowStored(const Record& key, const std::vector<int>& columns);

private:
    struct Marks {
        bool bof = false;
        bool eof = false;
    };

    // The rows of a first read, or of a re-read.
    struct Contents {
        std::vector<ColumnInfo> columns;
        std::vector<Record> rows;
        int current = -1;
    };

    // The rows of a first read or a re-read, around `relocation`, the
    // current record, when it is found. `describe`: with the table's
    // definition read anew.
    Contents readContents(const Record* relocation, bool describe);
    void readRowsInto(Contents& contents, const Record* relocation, bool noticeChanges);
    std::vector<ColumnInfo> describedColumns();
    Record currentKeyIn(const std::vector<ColumnInfo>& columns) const;
    // Reads again, around the current record; `describe` as readContents().
    void reread(bool describe);
    // Where rows of a table with `columns` come from: by key when it has a
    // primary key, else whole. `noticeChanges` as KeysetReader's.
    std::unique_ptr<RowSource> rowSource(const std::vector<ColumnInfo>& columns, bool noticeChanges) const;
    // A source over the columns held that notices a table altered since.
    std::unique_ptr<RowSource> rowSource() const { return rowSource(columns_, true); }
    // Runs `read`; when it finds the table altered, takes the table as it is
    // now, re-reading the window around the current record, and runs `read`
    // once more.
    void readNoticingChanges(const std::function<void()>& read);
    void takeContents(Contents contents);
    // The current row as last read or stored; null for none or a record being added.
    const Record* rowOnServer() const;
    void checkColumns(const std::vector<ColumnInfo>& columns);
    void bindFields(const std::vector<ColumnInfo>& columns);
    void checkOpen() const;
    void writePendingEdits();
    void storeEdits();
    QStringList fieldNamesOf(const std::vector<size_t>& columns) const;
    void leaveEditState();
    void finishEditing(int row);
    // Every change of the current row goes through here, with the marks it leaves.
    void setPosition(int row, Marks marks);
    void notifyAll();
    std::vector<int> columnsOf(const std::vector<bool>& marked) const;
    Record relocationKey() const;
    // Where the fields that find a record again are among `columns`.
    std::vector<int> relocatingColumns(const std::vector<ColumnInfo>& columns) const;
    bool relocatesTo(const Record& row, const Record& key, const std::vector<ColumnInfo>& columns) const;
    int locate(const Record& key) const;

    // The window (RecordTableWindow.cpp): which rows are held, read from a RowSource.
    void replaceWindow(std::vector<Record> rows);
    std::vector<Record> windowAround(RowSource& source, const Record& key, const Record* relocation,
                                     const std::vector<ColumnInfo>& columns, int& current) const;
    // Read the rows past the window's end (before its start) into it and
    // return how many came; rows far on the other side are dropped.
    int readAfterWindow();
    int readBeforeWindow();
    void moveToKey(const Record& key);
    int heldLimit() const { return windowSize_ * 2; }
    // Made at the first search that needs it: its workers connect then.
    ParallelScan& parallelScan();

    DbConnection& connection_;
    QString tableName_;
    std::vector<std::unique_ptr<Field>> ownedFields_;
    std::vector<Field*> fields_;
    std::vector<bool> relocates_;
    std::vector<bool> searched_;
    QStringList largeObjectsRead_;
    std::vector<ColumnInfo> columns_;
    KeyedRowWindow window_;
    quint64 windowReads_ = 0;
    int current_ = -1;
    int windowSize_ = 200;
    bool readsByKey_ = false;
    RecordState state_ = RecordState::Inactive;
    Record buffer_;
    int insertPosition_ = 0;
    bool modified_ = false;
    bool bof_ = true;
    bool eof_ = true;
    std::function<void()> afterInsert_;
    std::function<void()> pendingEditWriter_;
    std::function<bool(const QStringList&)> overwriteQuestion_;
    std::unique_ptr<ParallelScan> parallelScan_;
};
