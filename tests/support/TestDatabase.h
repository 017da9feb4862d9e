#pragma once

#include "store/CellValue.h"
#include "common/ConnectionSettings.h"
#include "store/MysqlHandles.h"

#include <mysql.h>

#include <QByteArray>

#include <vector>

// A database of its own for one test, on the server scripts/test started,
// holding a `documentos` table; dropped again when the fixture goes. Its
// administrative connection is independent of the code under test.
class TestDatabase {
public:
    // scripts/documentos.sql, the table the program is run on.
    static const QByteArray standardTable;

    explicit TestDatabase(const QByteArray& tableDefinition = standardTable);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // The server's address and the test user, from the DOSSAVA_TEST_* variables.
    static ConnectionSettings serverSettings();
    // serverSettings() pointed at this fixture's database.
    ConnectionSettings settings() const;
    const QByteArray& name() const { return name_; }

    // Runs SQL in this database; a failure throws with the server's message.
    void exec(const QByteArray& sql);
    // Runs a script as the mariadb client would: statements ended by ";" or
    // by the delimiter a DELIMITER line sets, whole-line "--" comments skipped.
    void runScript(const QByteArray& script);
    // scripts/texto.sql: the text table and its triggers.
    void addTextTable();
    std::vector<Record> query(const QByteArray& sql);
    // The value of one column of the only row a query returns, or "NULL".
    QByteArray scalar(const QByteArray& sql);
    int rowCount();
    // A new administrative connection, after the server was taken away.
    void reconnect();

private:
    void connect();

    MysqlHandle connection_;
    QByteArray name_;
};
