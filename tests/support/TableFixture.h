#pragma once

#include "TestDatabase.h"

#include "store/DocumentTable.h"

#include <QByteArrayList>

#include <functional>

// The documents table open on a database of its own, holding `rows` rows
// named "fila N" with remarks "nota N", after the `setup` statements ran.
struct TableFixture {
    explicit TableFixture(int rows, const QByteArray& definition = TestDatabase::standardTable,
                          const QByteArrayList& setup = {})
        : TableFixture(rows, definition, setup, TestDatabase::historyFor(definition))
    {
    }
    TableFixture(int rows, const QByteArray& definition, const QByteArrayList& setup, TestDatabase::History history)
        : database(definition, history)
    {
        for (int i = 1; i <= rows; ++i)
            database.exec("INSERT INTO documentos (ficherodescripcion, observacion) VALUES ('fila " +
                          QByteArray::number(i) + "', 'nota " + QByteArray::number(i) + "')");
        for (const QByteArray& sql : setup)
            database.exec(sql);
        connection.settings() = database.settings();
        table.open();
    }

    TestDatabase database;
    DbConnection connection;
    DocumentTable table{connection};
};

// The documents table open over a connection of its own, made with `settings`.
struct OpenTable {
    explicit OpenTable(const ConnectionSettings& settings)
    {
        connection.settings() = settings;
        table.open();
    }

    DbConnection connection;
    DocumentTable table{connection};
};

// The message of the error an operation raises; empty when it raises none.
inline QString errorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const DossavaError& error) {
        return error.userMessage();
    }
    return QString();
}
