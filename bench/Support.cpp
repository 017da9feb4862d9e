/*
 * Gives the bench its surroundings and its measuring tools: settings from the process environment,
 * raw MySQL connections, clocks, memory figures, and child processes run to their end.
 * environment() comes first, because the connection and settings-file helpers work from the
 * Environment it returns. runChild() measures a child and collects its stdout, which keyValues()
 * can then split into figures. A failed set-up step or query ends the process through fail(), so
 * callers get no error to check; the memory figures instead report failure by their return value.
 */
#include "bench/Support.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

// A variable that is set but empty counts as unset and gives the fallback, so an empty export
// cannot blank out a default.
QString variable(const char* name, const QString& fallback = QString())
{
    const QByteArray value = qgetenv(name);
    return value.isEmpty() ? fallback : QString::fromUtf8(value);
}

// Picks one number out of the kernel's text: for "VmRSS:    1234 kB" the prefix goes, trimming
// leaves "1234 kB" and the part before the space gives 1234. Gives -1 when the file cannot be
// opened or has no such line.
qint64 statusField(const char* name)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

}

Environment environment()
{
    Environment env;
    env.host = variable("DOSSAVA_BENCH_HOST", env.host);
    env.port = variable("DOSSAVA_BENCH_PORT", QStringLiteral("0")).toInt();
    env.user = variable("DOSSAVA_BENCH_USER");
    env.password = variable("DOSSAVA_BENCH_PASSWORD");
    env.database = variable("DOSSAVA_BENCH_DB", QStringLiteral("dossava_bench"));
    env.emptyDatabase = variable("DOSSAVA_BENCH_EMPTY_DB", QStringLiteral("dossava_empty"));
    env.smallDatabase = variable("DOSSAVA_BENCH_SMALL_DB");
    env.workDir = variable("DOSSAVA_BENCH_WORK", QStringLiteral("/tmp"));
    // Falls back to the work folder just read, so this line has to stay below the one that sets
    // workDir.
    env.memoryDir = variable("DOSSAVA_BENCH_MEMDIR", env.workDir);
    env.startupProgram = variable("DOSSAVA_BENCH_STARTUP");
    env.midDatabase = variable("DOSSAVA_BENCH_MID_DB");
    env.qtFormProgram = variable("DOSSAVA_BENCH_QTSQL");
    env.transferProgram = variable("DOSSAVA_BENCH_TRANSFER");
    env.transferDatabase = variable("DOSSAVA_BENCH_TRANSFER_DB");
    env.historyOnDatabase = variable("DOSSAVA_BENCH_HISTORY_ON_DB");
    env.historyOffDatabase = variable("DOSSAVA_BENCH_HISTORY_OFF_DB");
    env.smallHistoryDatabase = variable("DOSSAVA_BENCH_SMALL_HISTORY_DB");
    env.tlsPort = variable("DOSSAVA_BENCH_TLS_PORT", QStringLiteral("0")).toInt();
    env.tlsDatabase = variable("DOSSAVA_BENCH_TLS_DB");
    // toInt() gives 0 for text that is not a number, so a malformed port stops here as well as a
    // missing one.
    if (env.port == 0 || env.user.isEmpty())
        fail(QStringLiteral("DOSSAVA_BENCH_PORT and DOSSAVA_BENCH_USER must be set (bench/run sets them)"));
    return env;
}

ConnectionSettings settingsFor(const Environment& env, const QString& database)
{
    ConnectionSettings settings;
    settings.hostName = env.host;
    settings.port = env.port;
    settings.database = database;
    settings.user = env.user;
    settings.password = env.password;
    return settings;
}

// `servers` is joined directly to the host, so it must end with its own separator. The file name
// keeps variants apart: database "x" at port 3307 gives x-3307.INI, with servers
// x-failover-3307.INI, and extra keys add their hash in hexadecimal. Two different server lists
// for the same database, port and keys share one name, and the later call overwrites the file.
QString writeSettingsFile(const Environment& env, const QString& database, int port, const QString& servers,
                          const QByteArray& extraKeys)
{
    const QString variant = extraKeys.isEmpty() ? QString() : QStringLiteral("-%1").arg(qHash(extraKeys), 0, 16);
    const QString path = QDir(env.workDir).filePath(database + (servers.isEmpty() ? QString() : QStringLiteral("-failover")) +
                                                    variant + QStringLiteral("-") + QString::number(port) +
                                                    QStringLiteral(".INI"));
    QFile file(path);
    const QByteArray text = "[BD]\nServidor=" + servers.toUtf8() + env.host.toUtf8() + "\nPuerto=" + QByteArray::number(port) +
                            "\nCatálogo=" + database.toUtf8() + "\nUsuario=" + env.user.toUtf8() +
                            "\nContraseña=" + env.password.toUtf8() + "\n" + extraKeys;
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        fail(QStringLiteral("cannot write %1").arg(path));
    return path;
}

MysqlHandle connectRaw(const Environment& env, const QString& database)
{
    MysqlHandle handle(mysql_init(nullptr));
    // The options only count when set between mysql_init() and the connect. TCP is forced because
    // the client library would otherwise use a Unix socket for the host name "localhost", which is
    // a different path to measure.
    const unsigned protocol = MYSQL_PROTOCOL_TCP;
    const unsigned long maxPacket = 1024ul * 1024ul * 1024ul;
    mysql_optionsv(handle.get(), MYSQL_OPT_PROTOCOL, &protocol);
    mysql_optionsv(handle.get(), MYSQL_OPT_MAX_ALLOWED_PACKET, &maxPacket);
    mysql_optionsv(handle.get(), MYSQL_SET_CHARSET_NAME, "utf8mb4");
    // The toUtf8() temporaries live until this whole condition has been evaluated, so their
    // pointers hold for the length of the call.
    if (!mysql_real_connect(handle.get(), env.host.toUtf8().constData(), env.user.toUtf8().constData(),
                            env.password.toUtf8().constData(), database.toUtf8().constData(), unsigned(env.port),
                            nullptr, 0))
        fail(QStringLiteral("cannot connect: %1").arg(QString::fromUtf8(mysql_error(handle.get()))));
    return handle;
}

void rawExecute(MYSQL* mysql, const QByteArray& sql)
{
    if (mysql_real_query(mysql, sql.constData(), sql.size()))
        fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(mysql_error(mysql))));
}

// Stores the complete result on the client, which leaves the connection free for the next query. A
// statement that returns no result set ends the process; no row and an SQL NULL both come back as
// the text "NULL".
QByteArray rawScalar(MYSQL* mysql, const QByteArray& sql)
{
    rawExecute(mysql, sql);
    MysqlResultHandle result(mysql_store_result(mysql));
    if (!result)
        fail(QStringLiteral("%1: no result").arg(QString::fromUtf8(sql)));
    MYSQL_ROW row = mysql_fetch_row(result.get());
    return row && row[0] ? QByteArray(row[0]) : QByteArray("NULL");
}

double monotonicSeconds()
{
    // The start-up probe reads the same clock, in another process.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time of all threads of this process together, so it can grow faster than monotonicSeconds()
// when several are busy. Children are not in it; theirs is in ChildResult.
double processCpuSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

qint64 currentRssKib()
{
    return statusField("VmRSS");
}

qint64 peakRssKib()
{
    return statusField("VmHWM");
}

// After a false result the old peak may still stand, and a later peakRssKib() may cover more than
// the step being measured.
bool resetPeakRss()
{
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    return file.open(QIODevice::WriteOnly) && file.write("5") == 1;
}

ChildResult runChild(const QStringList& argv, const std::vector<std::pair<QByteArray, QByteArray>>& extraEnv,
                     bool discardOutput)
{
    std::vector<std::string> argStore;
    for (const QString& arg : argv)
        argStore.push_back(arg.toStdString());
    // Pointers are taken only once argStore is complete: a push_back that reallocates moves the
    // strings, and short ones keep their characters inside the object. The same holds for envStore
    // and envp below.
    std::vector<char*> args;
    for (std::string& arg : argStore)
        args.push_back(arg.data());
    args.push_back(nullptr);

    std::vector<std::string> envStore;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        // Compares the name with its "=", so replacing "PATH" drops "PATH=/bin" but keeps
        // "PATHEXT=x". The inherited entry must go, since with two of the same name the child's
        // lookup could find the old one.
        const bool replaced = std::any_of(extraEnv.begin(), extraEnv.end(), [&](const auto& extra) {
            return text.compare(0, size_t(extra.first.size()) + 1, (extra.first + '=').toStdString()) == 0;
        });
        if (!replaced)
            envStore.push_back(text);
    }
    for (const auto& [name, value] : extraEnv)
        envStore.push_back((name + '=' + value).toStdString());
    std::vector<char*> envp;
    for (std::string& entry : envStore)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeFds[2] = {-1, -1};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (discardOutput) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        // Close-on-exec keeps both original pipe ends out of the child; the copy that dup2 puts on
        // its stdout does not inherit the flag and stays open.
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            fail(QStringLiteral("pipe failed"));
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    }

    ChildResult result;
    pid_t pid = 0;
    result.startedAt = monotonicSeconds();
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself, so the message is made from rc and not from
    // errno.
    if (rc != 0)
        fail(QStringLiteral("cannot start %1: %2").arg(argv.value(0), QString::fromLocal8Bit(strerror(rc))));
    if (!discardOutput) {
        // While the parent holds its own write end, read() would never report the end of the
        // output.
        close(pipeFds[1]);
        char buffer[65536];
        // The pipe is drained before the wait: a child that writes more than the pipe holds blocks
        // until someone reads, and waiting first would leave both stuck.
        for (;;) {
            const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
            if (got > 0)
                result.output.append(buffer, got);
            else if (got == 0 || errno != EINTR)
                break;
        }
        close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    // wait4 reaps this child and gives its own usage, where getrusage(RUSAGE_CHILDREN) would add
    // up the children reaped so far. A signal that interrupts the wait only repeats it.
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    result.endedAt = monotonicSeconds();
    result.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    result.peakRssKib = qint64(usage.ru_maxrss);
    // Follows the shell's convention: an exit with 3 gives 3, a child killed by signal 9 gives
    // 137.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

std::map<QString, QString> keyValues(const QByteArray& output)
{
    std::map<QString, QString> values;
    for (const QByteArray& line : output.split('\n')) {
        const qsizetype equals = line.indexOf('=');
        // Splits at the first "=", so "a=1=2" gives "a" the value "1=2". Lines without "=" or with
        // an empty key are skipped, and a repeated key keeps its last value.
        if (equals > 0)
            values[QString::fromUtf8(line.left(equals))] = QString::fromUtf8(line.mid(equals + 1));
    }
    return values;
}

// std::exit does not unwind the stack, so destructors of the callers' local objects do not run.
void fail(const QString& message)
{
    std::fprintf(stderr, "dossava_bench: %s\n", message.toLocal8Bit().constData());
    std::exit(1);
}

}
