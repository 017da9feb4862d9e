#pragma once

#include "common/DossavaError.h"
#include "store/ColumnInfo.h"

#include <QByteArrayList>
#include <QString>

#include <vector>

struct st_mysql_res;

// What the server says a table is: every column, as a read of every column
// reports it, and which of them form the primary key. It comes from two
// statements without values, which go in one batch with others: a new
// session reads the table's description together with its own settings.
struct TableDescription {
    QString tableName;
    // In the table's order; no column is yet marked as left on the server.
    std::vector<ColumnInfo> columns;

    // The statements, in order, whose results fromResults() takes.
    static QByteArrayList statements(const QString& tableName);
    static TableDescription fromResults(const QString& tableName, st_mysql_res* primaryKey, st_mysql_res* columns);
};

// A read whose columns are no longer those the table was described with: an
// administrator altered the table meanwhile (ALTER TABLE).
class TableChanged : public DossavaError {
public:
    explicit TableChanged(const DossavaError& error) : DossavaError(error) {}
};
