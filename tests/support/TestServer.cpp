/*
 * Drives the test server's life from inside the tests. Stopping and starting go through control(),
 * which runs the mariadb-ctl script and throws with its output when it fails, while kill() signals
 * the process named in the pid file directly. The environment supplies the script's folder, the
 * expected port and the state directories, so nothing is remembered between calls.
 */
#include "TestServer.h"

#include <QFile>
#include <QStringList>
#include <QProcess>
#include <QtGlobal>

#include <csignal>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <unistd.h>

namespace TestServer {

namespace {

QString variable(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        throw std::runtime_error(std::string(name) + " is not set: run the tests through scripts/test");
    return value;
}

// Waits up to two minutes. The merged channels put what the script wrote to stderr into the
// exception too.
void control(const QString& command, const QStringList& directories = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(variable("DOSSAVA_SCRIPTS") + QStringLiteral("/mariadb-ctl"), QStringList{command} + directories);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        throw std::runtime_error("mariadb-ctl " + command.toStdString() + " failed: " +
                                 process.readAll().toStdString());
    // Only a start without directories, the main server's, prints a port to check: the last line
    // of the output must equal DOSSAVA_TEST_PORT, or settings already handed out would point
    // nowhere.
    if (command == QLatin1String("start") && directories.isEmpty()) {
        const QString port = QString::fromUtf8(process.readAll()).trimmed().split(QLatin1Char('\n')).last();
        if (port != variable("DOSSAVA_TEST_PORT"))
            throw std::runtime_error("the test server came back on another port: " + port.toStdString());
    }
}

}

void stop()
{
    control(QStringLiteral("stop"));
}

void start()
{
    control(QStringLiteral("start"));
}

void kill()
{
    QFile pidFile(variable("DOSSAVA_TEST_STATEDIR") + QStringLiteral("/mariadbd.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        throw std::runtime_error("no pid file for the test server");
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toLongLong());
    // Text that is no number converts to 0, and kill() with 0 or a negative pid would signal whole
    // process groups.
    if (pid <= 0 || ::kill(pid, SIGKILL) != 0)
        throw std::runtime_error("cannot kill the test server");
    // Gone once the process no longer exists.
    for (int i = 0; i < 500 && ::kill(pid, 0) == 0; ++i)
        usleep(10000);
}

QString galeraNodePort(int node)
{
    const QStringList ports = qEnvironmentVariable("DOSSAVA_TEST_GALERA_PORTS").split(QLatin1Char(' '));
    // Nodes count from 1: with "4001 4002", node 2 gives "4002" and node 3 gives "".
    return node >= 1 && node <= ports.size() ? ports[node - 1] : QString();
}

namespace {

QString galeraNodeDir(int node)
{
    return variable("DOSSAVA_TEST_GALERA_DIR") + QStringLiteral("/node%1/").arg(node);
}

}

void stopGaleraNode(int node)
{
    control(QStringLiteral("stop"), {galeraNodeDir(node) + QStringLiteral("state")});
}

void startGaleraNode(int node)
{
    control(QStringLiteral("start"), {galeraNodeDir(node) + QStringLiteral("data"), galeraNodeDir(node) + QStringLiteral("state")});
}

}
