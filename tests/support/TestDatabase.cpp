/*
 * Gives a test a database of its own on the shared test server and drops it when the object is
 * destroyed. Construction connects, creates the database, selects it, then adds the table and, if
 * asked for, the history. The helpers for statements, scripts and queries all use that one
 * connection, so each must fetch its results completely before the next can run. SQL errors raise
 * std::runtime_error with the statement in the message.
 */
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QtGlobal>

#include <atomic>
#include <stdexcept>

namespace {

// The table and the history as scripts/run creates them for the program:
// the tests run on the same definitions, never a copy of them.
QByteArray scriptFile(const char* path)
{
    QFile script(QString::fromUtf8(path));
    if (!script.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", path);
    return script.readAll().trimmed();
}

QByteArray textTableScript()
{
    QFile script(QStringLiteral(DOSSAVA_TEXTO_SQL));
    if (!script.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", DOSSAVA_TEXTO_SQL);
    return script.readAll();
}

// There is no default value: a missing or empty variable stops the test instead of letting it
// connect to some other server.
QString requiredVariable(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: run the tests through scripts/test, "
                                                     "which starts the test server");
    return value;
}

// Has to be called before anything else uses the connection, because mysql_error reports on the
// latest call.
void check(MYSQL* mysql, int status, const QByteArray& sql)
{
    if (status != 0)
        throw std::runtime_error("test fixture SQL failed: " + sql.toStdString() + ": " + mysql_error(mysql));
}

}

// Both scripts are read during static initialisation, so a missing file ends the program before
// main. Static objects in other source files cannot count on these being filled yet.
const QByteArray TestDatabase::standardTable = scriptFile(DOSSAVA_DOCUMENTOS_SQL);
const QByteArray TestDatabase::historyScript = scriptFile(DOSSAVA_HISTORIAL_SQL);

ConnectionSettings TestDatabase::serverSettings()
{
    ConnectionSettings settings;
    settings.hostName = requiredVariable("DOSSAVA_TEST_HOST");
    settings.port = requiredVariable("DOSSAVA_TEST_PORT").toInt();
    settings.user = requiredVariable("DOSSAVA_TEST_USER");
    settings.password = requiredVariable("DOSSAVA_TEST_PASSWORD");
    return settings;
}

TestDatabase::TestDatabase(const QByteArray& tableDefinition) : TestDatabase(tableDefinition, historyFor(tableDefinition))
{
}

TestDatabase::TestDatabase(const QByteArray& tableDefinition, History history)
{
    static std::atomic<int> counter{0};
    // The process number keeps test programs running at once apart, and the counter the databases
    // within one: process 4711 makes dtest_4711_1, then dtest_4711_2.
    name_ = "dtest_" + QByteArray::number(QCoreApplication::applicationPid()) + "_" + QByteArray::number(++counter);
    connect();
    exec("CREATE DATABASE " + name_ + " CHARACTER SET utf8mb4");
    exec("USE " + name_);
    // An empty definition leaves the database without a documents table.
    if (!tableDefinition.isEmpty())
        exec(tableDefinition);
    if (history == History::Kept)
        runScript(historyScript);
}

void TestDatabase::reconnect()
{
    // The database outlives the connection, but the selected database belongs to the session, so
    // it has to be selected again.
    connect();
    exec("USE " + name_);
}

void TestDatabase::connect()
{
    const ConnectionSettings server = serverSettings();
    connection_.reset(mysql_init(nullptr));
    if (!connection_)
        throw std::runtime_error("mysql_init failed");
    // For the host name localhost the client library would otherwise use the Unix socket and
    // ignore the port.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    mysql_optionsv(connection_.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(connection_.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (!mysql_real_connect(connection_.get(), server.hostName.toUtf8().constData(), server.user.toUtf8().constData(),
                            server.password.toUtf8().constData(), nullptr, unsigned(server.port), nullptr, 0))
        throw std::runtime_error(std::string("cannot reach the test server: ") + mysql_error(connection_.get()));
}

TestDatabase::~TestDatabase()
{
    // The outcome is ignored, as a destructor must not throw, and IF EXISTS allows for a test that
    // has dropped the database itself.
    if (connection_)
        mysql_query(connection_.get(), ("DROP DATABASE IF EXISTS " + name_).constData());
}

ConnectionSettings TestDatabase::settings() const
{
    ConnectionSettings settings = serverSettings();
    settings.database = QString::fromUtf8(name_);
    return settings;
}

void TestDatabase::exec(const QByteArray& sql)
{
    check(connection_.get(), mysql_real_query(connection_.get(), sql.constData(), sql.size()), sql);
    // Drain whatever the statement returned so the next one can run.
    do {
        MysqlResultHandle result(mysql_store_result(connection_.get()));
    } while (mysql_next_result(connection_.get()) == 0);
}

void TestDatabase::runScript(const QByteArray& script)
{
    runSqlScript(connection_.get(), script);
}

void TestDatabase::addTextTable()
{
    runScript(textTableScript());
}

// Collects lines until one ends with the current delimiter, then sends them as one statement. A
// delimiter in the middle of a line does not end a statement. Comment lines are dropped
// everywhere, blank lines just between statements.
void runSqlScript(MYSQL* mysql, const QByteArray& script)
{
    QByteArray delimiter = ";";
    QByteArray statement;
    for (const QByteArray& line : script.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith("--") || (statement.isEmpty() && trimmed.isEmpty()))
            continue;
        // DELIMITER is a command of the command-line client that the server does not know, so it
        // is handled here and not sent. After DELIMITER //, a body line such as SET x = 1; no
        // longer ends the statement, while END// does.
        if (trimmed.toUpper().startsWith("DELIMITER ")) {
            delimiter = trimmed.mid(10).trimmed();
            continue;
        }
        statement += line + '\n';
        if (trimmed.endsWith(delimiter)) {
            // The newline added above is trimmed first; otherwise chop would remove it in place of
            // the delimiter.
            statement = statement.trimmed();
            statement.chop(delimiter.size());
            check(mysql, mysql_real_query(mysql, statement.constData(), statement.size()), statement);
            do {
                MysqlResultHandle result(mysql_store_result(mysql));
            } while (mysql_next_result(mysql) == 0);
            statement.clear();
        }
    }
}

std::vector<Record> TestDatabase::query(const QByteArray& sql)
{
    check(connection_.get(), mysql_real_query(connection_.get(), sql.constData(), sql.size()), sql);
    MysqlResultHandle result(mysql_store_result(connection_.get()));
    // A statement that returns no columns, such as an INSERT, has no result set and is refused
    // here, though it has already run.
    if (!result)
        throw std::runtime_error("query returned no result: " + sql.toStdString());
    const unsigned columns = mysql_num_fields(result.get());
    std::vector<Record> rows;
    while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
        // The lengths are needed because a value may contain zero bytes; they belong to the row
        // just fetched and are asked for again with the next.
        const unsigned long* lengths = mysql_fetch_lengths(result.get());
        Record record(columns);
        // A null pointer means SQL NULL, and the cell keeps its default value; an empty string has
        // a pointer and length 0.
        for (unsigned i = 0; i < columns; ++i)
            if (row[i])
                record[i] = CellValue::of(QByteArray(row[i], qsizetype(lengths[i])));
        rows.push_back(std::move(record));
    }
    return rows;
}

QByteArray TestDatabase::scalar(const QByteArray& sql)
{
    const std::vector<Record> rows = query(sql);
    if (rows.size() != 1 || rows.front().empty())
        throw std::runtime_error("expected exactly one row from: " + sql.toStdString());
    // SQL NULL comes back as the text NULL, so a caller cannot tell it from a column holding that
    // word.
    return rows.front().front().isNull ? QByteArray("NULL") : rows.front().front().bytes;
}

int TestDatabase::rowCount()
{
    // Raises an error when the database was made without the documentos table.
    return scalar("SELECT COUNT(*) FROM documentos").toInt();
}
