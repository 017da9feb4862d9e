#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"
#include "store/ListWindow.h"
#include "store/SqlTable.h"

#include <QString>

#include <memory>
#include <vector>

// The values of one version of an entry, as the history gives them back.
struct DocumentVersion {
    CellValue name;
    CellValue path;
    CellValue date;
    CellValue remarks;
};

// Where the bytes of a file lie on the server: one row of one table, found
// by its key, the file in the second of `columns`.
struct StoredFileRow {
    QString tableName;
    std::vector<ColumnInfo> columns;
    Record row;
    // Its size when the history recorded it; -1 when the server must be asked.
    qint64 knownSize = -1;
};

// What Recuperar did: the entry's key now, and whether it is its old one.
struct RecoveredEntry {
    CellValue key;
    bool keptKey = true;
};

// The history the server keeps of `documentos` (scripts/historial.sql), as
// the program reads it: every change of an entry, the entries deleted, the
// values and file of any version, and putting a deleted entry back. Its
// triggers write it; the program only reads it, and writes nothing but
// `documentos`. Every list is read by key windows, and no file is read
// before a command asks for it.
//
// A history row holds what a change replaced: the columns it changed (a
// delete: every column) with the values they held before. So a version,
// the entry as a change left it, takes each value from the first later row
// that replaced it, or from the entry as it is now.
class DocumentHistory {
public:
    static const QString tableName;

    // The columns of the rows versions() reads, in order.
    enum VersionColumn { VersionId, Kind, When, Login, Author, Changed, FileChange, Origin, VersionColumnCount };
    // The columns of the rows deletedEntries() reads, in order.
    enum DeletedColumn { DeletionId, DeletedName, DeletedWhen, DeletedLogin, DeletedAuthor, DeletedPath, DeletedKey,
                         DeletedColumnCount };

    explicit DocumentHistory(DbConnection& connection);

    // Whether the catalogue keeps history that this account may read.
    static bool isKept(DbConnection& connection);

    // The changes of the entry with key `key`, oldest first in key order.
    std::unique_ptr<ListWindow> versions(const CellValue& key, int windowSize) const;
    // Whether the entry held values before its oldest recorded change: it
    // was there before the history was, or its first changes were pruned.
    bool predatesHistory(const CellValue& key) const;
    // The entry as `change`, a row versions() read, left it (a deletion: as
    // it was deleted); for none, as it was before its oldest recorded change.
    DocumentVersion version(const CellValue& key, const Record* change) const;
    // Where the file of that version lies now.
    StoredFileRow fileOf(const CellValue& key, const Record* change) const;

    // The deletions not undone, oldest first in key order.
    std::unique_ptr<ListWindow> deletedEntries(int windowSize) const;
    // Puts the entry of deletion `deletion` back in `documentos`, file
    // included, in one statement: with its old key when no entry holds that
    // key, else with a new one.
    RecoveredEntry recover(qint64 deletion) const;

private:
    // The first history id whose row may have replaced a value of that version.
    static QByteArray firstReplacing(const Record* change);
    std::vector<Record> select(const QByteArray& sql, const std::vector<SqlParameter>& parameters) const;

    DbConnection& connection_;
    // The history's reads, kept prepared on the connection.
    SqlTable history_;
};
