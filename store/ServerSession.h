#pragma once

#include "store/MysqlHandles.h"
#include "store/TableDescription.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>
#include <QtGlobal>

#include <vector>

struct st_mysql;

// What a newly opened session learnt about its server.
struct SessionFacts {
    // The largest packet the server accepts.
    qint64 maxAllowedPacket = 0;
    // The server is a node of a Galera cluster (@@wsrep_on).
    bool galera = false;
    // The shortest word the server's full-text indexes keep.
    int fullTextMinWordLength = 0;
    // The tables of the session's database this account may see, and the
    // server's estimate of the rows of each (InnoDB's, from its statistics).
    QStringList tableNames;
    QHash<QString, qint64> estimatedRows;
    // The tables asked for that the session could describe, in that order.
    std::vector<TableDescription> tables;
};

// Puts a newly opened connection into the state every statement of the
// program relies on: auto-commit, strict SQL mode, the user variable
// @dossava_autor ("login@host" of this desktop session) and, on a Galera
// node, reads that see every write the cluster committed before them. It
// also reads the names of the database's tables and the description of
// `describedTables`. All of it is one batch of
// statements, one round trip; the connection must allow several statements
// in one request (CLIENT_MULTI_STATEMENTS). Throws DossavaError, as the
// client library reports it, or when a Galera node is not part of the
// working cluster. A table that cannot be described is left out.
SessionFacts prepareSession(st_mysql* mysql, const QStringList& describedTables);

// Who works in this desktop session, "login@host", as @dossava_autor holds it.
QString sessionAuthor();

// The description of one table, read in one round trip; raises what the
// server says when the table cannot be described.
TableDescription describeTable(st_mysql* mysql, const QString& tableName);

// Runs one statement that carries no value and returns no rows.
void runStatement(st_mysql* mysql, const QByteArray& sql);
// Runs statements that carry no value and returns the first one's whole
// (small) result; null for a statement that returns no rows.
MysqlResultHandle runForResult(st_mysql* mysql, const QByteArray& sql);
