/*
 * Runs a second MariaDB server by calling the control script for start and stop. The constructor
 * starts it in a scratch folder, keeps the port the script prints and then creates the test user;
 * statements for the administrator go through the socket recorded in the script's state folder.
 * Failures are raised as std::runtime_error, except when stopping, where they become a warning.
 */
#include "ServerWithoutTls.h"

#include "TestDatabase.h"
#include "store/MysqlHandles.h"

#include <QFile>
#include <QProcess>

#include <stdexcept>

namespace {

QString runControl(const QStringList& arguments)
{
    QProcess process;
    process.start(qEnvironmentVariable("DOSSAVA_SCRIPTS") + QStringLiteral("/mariadb-ctl"), arguments);
    // Waits up to 120000 ms, that is two minutes. A script that could not be started at all also
    // ends up here, since waitForFinished then returns false.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        throw std::runtime_error("mariadb-ctl " + arguments.join(u' ').toStdString() +
                                 " failed: " + process.readAllStandardError().toStdString());
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The socket the scripts chose, from the state they keep.
QByteArray socketOf(const QString& stateDir)
{
    QFile env(stateDir + QStringLiteral("/mdb.env"));
    if (!env.open(QIODevice::ReadOnly))
        throw std::runtime_error("no mdb.env for the server without TLS");
    // The value follows the seven characters of "socket=": socket=/tmp/a.sock gives /tmp/a.sock.
    for (const QByteArray& line : env.readAll().split('\n'))
        if (line.startsWith("socket="))
            return line.mid(7);
    throw std::runtime_error("mdb.env names no socket");
}

}

ServerWithoutTls::ServerWithoutTls(const QStringList& options)
{
    if (!folder_.isValid())
        throw std::runtime_error("no scratch folder for the server without TLS");
    port_ = runControl(QStringList{QStringLiteral("start"), folder_.filePath(QStringLiteral("data")),
                                   folder_.filePath(QStringLiteral("state"))} +
                       options)
                .toInt();
    try {
        createTestUser();
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the server
        // already started has to be stopped here.
        stop();
        throw;
    }
}

ServerWithoutTls::~ServerWithoutTls()
{
    // Members are destroyed after this body, so the server is stopped before its data folder is
    // removed.
    stop();
}

void ServerWithoutTls::stop() noexcept
{
    try {
        runControl({QStringLiteral("stop"), folder_.filePath(QStringLiteral("state"))});
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    }
}

void ServerWithoutTls::administer(const QByteArrayList& statements)
{
    // The administrator logs in through the socket only, as on the main server.
    MysqlHandle admin(mysql_init(nullptr));
    if (!admin)
        throw std::runtime_error("mysql_init failed");
    const QByteArray socket = socketOf(folder_.filePath(QStringLiteral("state")));
    if (!mysql_real_connect(admin.get(), nullptr, "root", nullptr, nullptr, 0, socket.constData(), 0))
        throw std::runtime_error(std::string("cannot reach the server without TLS: ") + mysql_error(admin.get()));
    // Statements run one by one and the first failure raises an error; those before it stay in
    // effect.
    for (const QByteArray& sql : statements) {
        if (mysql_real_query(admin.get(), sql.constData(), sql.size()))
            throw std::runtime_error(sql.toStdString() + ": " + mysql_error(admin.get()));
        MysqlResultHandle drained(mysql_store_result(admin.get()));
    }
}

void ServerWithoutTls::createTestUser()
{
    const ConnectionSettings main = TestDatabase::serverSettings();
    QByteArrayList users;
    for (const char* host : {"localhost", "127.0.0.1"})
        users << "CREATE USER '" + main.user.toUtf8() + "'@'" + host + "' IDENTIFIED BY '" + main.password.toUtf8() +
                     "'";
    administer(users);
}

ConnectionSettings ServerWithoutTls::settings() const
{
    // Host, user and password are those of the main server; the port alone leads to this one.
    ConnectionSettings settings = TestDatabase::serverSettings();
    settings.port = port_;
    return settings;
}
