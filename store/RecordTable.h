#pragma once

#include "common/DossavaError.h"
#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"
#include "store/Field.h"
#include "store/RecordState.h"
#include "store/TableReader.h"
#include "store/TableSchema.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// A table as a window sees it, whatever its columns: every row held in memory
// (large objects left on the server as its schema says), one current record,
// the record state, the begin and end marks, and one field object per field
// of the schema. Edits are made in a buffer and reach the server, one
// statement each, when posted.
class RecordTable : public QObject {
    Q_OBJECT

public:
    RecordTable(DbConnection& connection, TableSchema schema, QObject* parent = nullptr);
    ~RecordTable() override;

    const QString& tableName() const { return tableName_; }
    void setTableName(const QString& name) { tableName_ = name; }

    void open();
    void close() noexcept;
    bool isOpen() const { return state_ != RecordState::Inactive; }

    RecordState state() const { return state_; }
    bool isEditing() const { return state_ == RecordState::Edit || state_ == RecordState::Insert; }
    bool isModified() const { return modified_; }
    bool isEmpty() const { return rows_.empty() && state_ != RecordState::Insert; }
    int rowCount() const { return int(rows_.size()); }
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

    // The rows in memory, as read or stored; columns as in columns().
    const std::vector<Record>& rows() const { return rows_; }

    // The field objects, in the schema's order; no other column is reachable.
    const std::vector<Field*>& fields() { return fields_; }
    Field& field(int position) { return *fields_[size_t(position)]; }
    Field* findField(const QString& name);

    const std::vector<ColumnInfo>& columns() const { return columns_; }

    // The record a field reads: the edit buffer while editing, else the
    // current row; null when there is none.
    const CellValue* currentValue(int column) const;
    // What the server holds now in `column` of the current row, for a value
    // the rows were read without.
    CellValue storedValue(int column) const;
    // The size in bytes of that value, asked of the server without reading it.
    qint64 storedSize(int column) const;
    void setCurrentValue(int fieldIndex, CellValue value);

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

private:
    struct Marks {
        bool bof = false;
        bool eof = false;
    };

    TableContents readTable();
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
    std::vector<int> relocationColumns() const;
    Record relocationKey() const;
    int locate(const Record& key) const;

    DbConnection& connection_;
    QString tableName_;
    std::vector<std::unique_ptr<Field>> ownedFields_;
    std::vector<Field*> fields_;
    std::vector<bool> relocates_;
    QStringList largeObjectsRead_;
    std::vector<ColumnInfo> columns_;
    std::vector<Record> rows_;
    int current_ = -1;
    RecordState state_ = RecordState::Inactive;
    Record buffer_;
    int insertPosition_ = 0;
    bool modified_ = false;
    bool bof_ = true;
    bool eof_ = true;
    std::function<void()> afterInsert_;
    std::function<void()> pendingEditWriter_;
    std::function<bool(const QStringList&)> overwriteQuestion_;
};
