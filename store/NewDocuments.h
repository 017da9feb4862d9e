#pragma once

#include "common/PieceSource.h"
#include "store/ColumnInfo.h"
#include "store/PreparedStatement.h"

#include <QDateTime>
#include <QString>

#include <memory>

class DocumentTable;

// New entries of the documents table made from files, on a worker's
// connection with auto-commit off, so that each one is stored or not as a
// whole: insert() sends one, commit() makes it final. One prepared INSERT
// serves them all; the file's bytes are read as they are sent.
class NewDocuments {
public:
    // What an insert needs of the table, taken from it on the window's thread.
    struct Columns {
        QString tableName;
        ColumnInfo name;
        ColumnInfo created;
        ColumnInfo path;
        ColumnInfo content;
        // The longest name and path, in characters, as their fields cut them.
        int nameLength = 0;
        int pathLength = 0;
    };
    static Columns columnsOf(DocumentTable& table);

    // `observer` hears of the bytes each insert sends.
    NewDocuments(st_mysql* worker, Columns columns, qint64 maxAllowedPacket, TransferObserver* observer);

    // Name and path are cut as the fields cut them; a null `content` is no file.
    // Raises the server's refusal or the file's; the statement stays usable.
    void insert(const QString& name, const QDateTime& created, const QString& path, PieceSource* content);
    void commit();
    // Drops what the last insert left, after it failed.
    void rollback() noexcept;

private:
    st_mysql* worker_;
    Columns columns_;
    std::unique_ptr<PreparedStatement> statement_;
};
