#pragma once

#include "store/CellValue.h"
#include "common/ConnectionSettings.h"
#include "store/MysqlHandles.h"

#include <mysql.h>

#include <QByteArray>

#include <vector>

// Runs a script of several statements on `mysql`, as the mariadb client
// would (statements ended by ";" or by the delimiter a DELIMITER line sets,
// whole-line "--" comments skipped); the first that fails ends it and throws
// with the server's message.
void runSqlScript(st_mysql* mysql, const QByteArray& script);

// A database of its own for one test, on the server scripts/test started,
// holding a `documentos` table; dropped again when the fixture goes. Its
// administrative connection is independent of the code under test.
class TestDatabase {
public:
    // scripts/documentos.sql, the table the program is run on.
    static const QByteArray standardTable;
    // scripts/historial.sql, the history kept beside it.
    static const QByteArray historyScript;

    // Whether the catalogue keeps history: the standard table does, as
    // scripts/run makes it; a table of another definition does not, unless asked.
    enum class History { Kept, None };
    static History historyFor(const QByteArray& tableDefinition)
    {
        return tableDefinition == standardTable ? History::Kept : History::None;
    }

    explicit TestDatabase(const QByteArray& tableDefinition = standardTable);
    TestDatabase(const QByteArray& tableDefinition, History history);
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
