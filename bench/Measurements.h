#pragma once

#include "bench/Measuring.h"
#include "bench/Options.h"
#include "bench/References.h"
#include "bench/Support.h"

#include "store/DbConnection.h"
#include "store/DocumentTable.h"

// The items of the results table, one function each, and the probes: runs
// of this program that do one thing and print their memory figures, so that
// a peak belongs to that thing alone.
namespace bench {

// Freeing what a contender read is not part of its time, for any of them.
struct OpenContenders {
    Contender open, bareA, keepB;
    OpenContenders(DbConnection& connection, MYSQL* raw);
};

// What every item of one "run" shares: the server, the catalogue's size, the
// table the rows go to and the open contenders, reused by later items.
struct Run {
    const Environment& env;
    const Options& options;
    Report& report;
    DbConnection& connection;
    MYSQL* raw;
    MYSQL* admin;
    ScanTotals totals;
    double stored = 0; // MiB
    OpenContenders& open;
};

// 1 and 2: open against the bare loops, and its peak.
void measureOpen(Run& run);
void measureOpenMemory(Run& run);
// The growth table of a staged fill: one row after each stage.
int runGrowth(const Options& options);
// 7: the open costs the same whatever the attachments weigh.
void measureFlatCost(Run& run);
// Probes "open" and "refresh" (the table) and "keep" (loop (b)). Each probe
// prints its figures as "key=value" lines for runSelf.
int probeTable(const Environment& env, bool refresh);
int probeKeep(const Environment& env);

// 3
void measureRefresh(Run& run);
void measureRefreshMemory(Run& run);

// 4: `table` is open on the catalogue; the posted record is deleted again.
void measurePost(Run& run, DocumentTable& table, const NewDocument& document);
void measurePostMemory(Run& run);
int probePost(const Environment& env, const Options& options, bool bare);

// 5: posts `document` to have an attachment to download, and deletes it after.
void measureDownload(Run& run, DocumentTable& table, const NewDocument& document);
int probeDownload(const Environment& env, const Options& options, bool bare);

// 6, and the window launched as a child on `database`: the program's own, or Qt's form stack;
// through `port` when a relay stands there (0: the server's own).
void measureStartup(Run& run);
Contender programLaunch(const Environment& env, const QString& name, const QString& database, int port = 0);
// The same with `extraKeys` in its settings file (writeSettingsFile).
Contender programLaunchWith(const Environment& env, const QString& name, const QString& database, int port,
                            const QByteArray& extraKeys);
Contender qtFormLaunch(const Environment& env, const QString& name, const QString& database, int port = 0);
// What a window probe runs with: the offscreen platform and a private runtime folder.
std::vector<std::pair<QByteArray, QByteArray>> windowProbeEnvironment(const Environment& env);
// The start-up probe on `database` with `extraArgs`, run to its end.
ChildResult runStartupProbe(const Environment& env, const QString& database, const QStringList& extraArgs);

// 15: the list of documents on the 1,000,000-entry catalogue, against bare reads on `raw`.
void measureList(const Environment& env, MYSQL* raw, int reps, Report& report);

// 41: "Exportar lista…" of every entry of the 1,000,000-entry catalogue, on
// `connection` with `table` open, against a bare keyset scan on `raw`.
void measureExportList(const Environment& env, DbConnection& connection, DocumentTable& table, MYSQL* raw,
                       int reps, Report& report);

// 10 to 15 and 41, at catalogue scale, and the probe of refresh's peak there.
int runScale(const Options& options);
int probeScaleRefresh(const Environment& env);

// 29 and 30: the window shown over a distant link, at the catalogue of the
// run or at catalogue scale (env.emptyDatabase, then `databases`, named by
// `sizes`), and 31: each command's round trips and time over it.
void measureDistantLaunch(const Environment& env, int item, const QStringList& databases, const QStringList& sizes,
                          int reps, Report& report);
void measureDistantCommands(const Environment& env, int reps, Report& report);
// 43: the window shown with TLS 1.3 behind the same relays, on the server
// that gives TLS (env.tlsPort).
void measureDistantTls(const Environment& env, int reps, Report& report);
// 44: a statement's first run in one round trip (mariadb_stmt_execute_direct)
// against a prepare and an execute, and the runs after it, at 0 ms and behind
// the distant relay.
void measureExecuteDirect(const Environment& env, int reps, Report& report);

// 42: Compresión on a 2 MB/s link, the window shown at 100,000 entries
// (env.midDatabase) and a 10 MiB text attachment stored and downloaded there.
void measureCompression(const Environment& env, int reps, Report& report);

// 9: in a table of its own beside the catalogue, dropped again after.
void measureEditPost(Run& run);

// 16, 17 and 40: Cancelar and the progress box's repaints, and Cancelar of
// the batches, in a window probe of their own over a paced link.
void measureTransferBox(Run& run, bool cancels, bool repaints, bool batches);

// 18 and 19: Añadir documentos and Descargar ficheros, 1,000 files of 100 KiB
// and 20 of 48 MiB, against bare loops; the rows they add are deleted again.
void measureBatches(Run& run, bool adding, bool downloading);

// 8: needs no server.
void measureFind(Report& report, int reps);

// 24 to 27: the history's cost, each against the same work on a catalogue
// without history (or, for a delete, the bare copy-and-delete).
void measureHistoryEdit(Run& run);
void measureHistoryReplace(Run& run);
void measureHistoryDelete(Run& run);
void measureHistoryOverhead(Run& run);
// 28: the history windows on the 1,000,000-entry catalogue, in the start-up probe's window.
void measureHistoryWindows(const Environment& env, int reps, Report& report);

}
