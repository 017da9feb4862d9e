#pragma once

#include "common/ConnectionSettings.h"
#include "store/MysqlHandles.h"

#include <mysql.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace bench {

// Where the server and the scratch folders are; bench/run exports these.
struct Environment {
    QString host = QStringLiteral("127.0.0.1");
    int port = 0;
    QString user;
    QString password;
    QString database;      // holds the generated catalogue
    QString emptyDatabase; // an empty `documentos` table, for start-up
    QString smallDatabase; // the same entries with a tenth of the attachment bytes
    QString workDir;       // on the same disk as the user's files would be
    QString memoryDir;     // a tmpfs folder for source files that must not touch the disk
    QString startupProgram;
    QString midDatabase;   // 100,000 entries of metadata (the catalogue-scale items)
    QString qtFormProgram; // Qt's own form stack, when it was built
    QString transferProgram;  // the window behind a paced link (Cancelar, repaints)
    QString transferDatabase; // an empty `documentos` table of its own for it
    // Catalogues that keep history (scripts/historial.sql) and their twins
    // that do not: for a 48 MiB attachment, and the small catalogue again.
    QString historyOnDatabase;
    QString historyOffDatabase;
    QString smallHistoryDatabase;
    // A second server that gives TLS (its own certificate), with an empty
    // `documentos` in emptyDatabase and 2,000 entries of metadata in
    // tlsDatabase; port 0 when bench/run started none.
    int tlsPort = 0;
    QString tlsDatabase;
};

Environment environment();
ConnectionSettings settingsFor(const Environment& env, const QString& database);
// The window's settings file in the work folder, for `database` at `port` on
// the bench's host (a relay may stand in front of the server), with `servers`
// listed before that host, and `extraKeys` ("Compresión=sí\n") after the
// others. Gives its path.
QString writeSettingsFile(const Environment& env, const QString& database, int port, const QString& servers = {},
                          const QByteArray& extraKeys = {});

// A raw client connection configured like DbConnection's, for the references.
MysqlHandle connectRaw(const Environment& env, const QString& database);
void rawExecute(MYSQL* mysql, const QByteArray& sql);
QByteArray rawScalar(MYSQL* mysql, const QByteArray& sql);

double monotonicSeconds();
double processCpuSeconds();

// Kernel figures of this process, in KiB.
qint64 currentRssKib();
qint64 peakRssKib();
// Sets the peak back to the current size, so a later peak covers only what follows.
bool resetPeakRss();

struct ChildResult {
    int exitCode = -1;
    double startedAt = 0; // monotonic seconds, just before the spawn
    double endedAt = 0;   // monotonic seconds, after the child was reaped
    double cpuSeconds = 0; // user + system time of the child
    qint64 peakRssKib = 0; // the child's largest resident set
    QByteArray output;    // stdout, unless it went to /dev/null
};

// posix_spawn rather than fork: a forked copy of a large parent would make the
// child's memory figures and start-up cost depend on the parent's size.
ChildResult runChild(const QStringList& argv, const std::vector<std::pair<QByteArray, QByteArray>>& extraEnv = {},
                     bool discardOutput = false);

// "key=value" lines of a child's output.
std::map<QString, QString> keyValues(const QByteArray& output);

[[noreturn]] void fail(const QString& message);

}
