#pragma once

#include "common/DossavaError.h"
#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"
#include "store/Field.h"
#include "store/RecordState.h"
#include "store/TableReader.h"

#include <QObject>

#include <array>
#include <functional>
#include <vector>

// The `documentos` table as the window sees it: every row held in memory
// (attachments stay on the server until a command needs one), one current
// record, the record state, and the six field objects. Edits are
// made in a buffer and reach the server, one statement each, when posted.
class DocumentTable : public QObject {
    Q_OBJECT

public:
    explicit DocumentTable(DbConnection& connection, QObject* parent = nullptr);
    ~DocumentTable() override;

    // The six field objects, in this order; no other column is reachable.
    Field tTablacodigo{*this, 0, QStringLiteral("codigo"), ColumnKind::LargeInt};
    Field tTablaficherodescripcion{*this, 1, QStringLiteral("ficherodescripcion"), ColumnKind::String};
    Field tTablaficherorutafisica{*this, 2, QStringLiteral("ficherorutafisica"), ColumnKind::String};
    Field tTablaficherocontenido{*this, 3, QStringLiteral("ficherocontenido"), ColumnKind::Blob};
    Field tTablafechaalta{*this, 4, QStringLiteral("fechaalta"), ColumnKind::DateTime};
    Field tTablaobservacion{*this, 5, QStringLiteral("observacion"), ColumnKind::Memo};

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

    Field* findField(const QString& name);
    std::array<Field*, 6> fields() { return {&tTablacodigo, &tTablaficherodescripcion, &tTablaficherorutafisica,
                                             &tTablaficherocontenido, &tTablafechaalta, &tTablaobservacion}; }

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

    // Runs as soon as a new record has been started (the new-record rule).
    void setAfterInsert(std::function<void(DocumentTable&)> handler) { afterInsert_ = std::move(handler); }
    // Asked, before a post, move, insert or refresh, to write text still
    // pending in the controls into the fields; an error it raises stops the operation.
    void setPendingEditWriter(std::function<void()> writer) { pendingEditWriter_ = std::move(writer); }

signals:
    void stateChanged();
    // The current record moved, was reloaded or replaced: every field may differ.
    void recordChanged();
    void fieldChanged(int fieldIndex);

private:
    TableContents readTable();
    // The current row as last read or stored; null for none or a record being added.
    const Record* rowOnServer() const;
    void checkColumns(const std::vector<ColumnInfo>& columns);
    void bindFields(const std::vector<ColumnInfo>& columns);
    void checkOpen() const;
    void writePendingEdits();
    void leaveEditState();
    void finishEditing();
    void clearMarks();
    void notifyAll();
    Record relocationKey() const;
    int locate(const Record& key) const;

    DbConnection& connection_;
    QString tableName_ = QStringLiteral("documentos");
    std::vector<ColumnInfo> columns_;
    std::vector<Record> rows_;
    int current_ = -1;
    RecordState state_ = RecordState::Inactive;
    Record buffer_;
    int insertPosition_ = 0;
    bool modified_ = false;
    bool bof_ = true;
    bool eof_ = true;
    std::function<void(DocumentTable&)> afterInsert_;
    std::function<void()> pendingEditWriter_;
};

// The new-record rule: a new document is dated now, local time.
void stampCreationDate(DocumentTable& table);
