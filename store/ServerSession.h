#pragma once

#include <QByteArray>
#include <QtGlobal>

struct st_mysql;

// What a newly opened session learnt about its server.
struct SessionFacts {
    // The largest packet the server accepts.
    qint64 maxAllowedPacket = 0;
    // The server is a node of a Galera cluster (@@wsrep_on).
    bool galera = false;
};

// Puts a newly opened connection into the state every statement of the
// program relies on: auto-commit, strict SQL mode and, on a Galera node,
// reads that see every write the cluster committed before them. Throws
// DossavaError, as the client library reports it, or when a Galera node is
// not part of the working cluster.
SessionFacts prepareSession(st_mysql* mysql);

// Runs one statement that carries no value and returns no rows.
void runStatement(st_mysql* mysql, const QByteArray& sql);
