// Measures the store's open, refresh and post and the attachment download
// against bare client loops and tools; bench/run drives it.
#include "bench/Catalogue.h"
#include "bench/References.h"
#include "bench/Support.h"

#include "store/DbConnection.h"
#include "store/DocumentTable.h"
#include "store/TextSearch.h"
#include "common/AttachmentFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

using namespace bench;

namespace {

constexpr double mib = 1024.0 * 1024.0;

// What "Descargar fichero" does once the target is chosen: the size is asked
// first (it decides the "no file" box), then the file is read and written.
void downloadAsTheWindowDoes(DocumentTable& table, const QString& target)
{
    if (table.tTablaficherocontenido.dataSize() > 0)
        AttachmentFile::write(target, table.tTablaficherocontenido.asBytes());
}

struct Options {
    QString mode;
    QString only;
    int reps = 7;
    int clientReps = -1;
    int entries = 2000;
    qint64 totalMib = 500;
    std::uint64_t seed = 20240611;
    int from = 0;
    int to = -1;
    qint64 postMib = 48;
    quint64 codigo = 0;
    QString items = QStringLiteral("12345678");
};

Options parseOptions(const QStringList& args)
{
    Options options;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                fail(QStringLiteral("%1 needs a value").arg(arg));
            return args[++i];
        };
        if (arg == QLatin1String("--only"))
            options.only = value();
        else if (arg == QLatin1String("--reps"))
            options.reps = value().toInt();
        else if (arg == QLatin1String("--client-reps"))
            options.clientReps = value().toInt();
        else if (arg == QLatin1String("--entries"))
            options.entries = value().toInt();
        else if (arg == QLatin1String("--total-mib"))
            options.totalMib = value().toLongLong();
        else if (arg == QLatin1String("--seed"))
            options.seed = value().toULongLong();
        else if (arg == QLatin1String("--from"))
            options.from = value().toInt();
        else if (arg == QLatin1String("--to"))
            options.to = value().toInt();
        else if (arg == QLatin1String("--post-mib"))
            options.postMib = value().toLongLong();
        else if (arg == QLatin1String("--codigo"))
            options.codigo = value().toULongLong();
        else if (arg == QLatin1String("--items"))
            options.items = value();
        else if (!arg.startsWith(QLatin1String("--")) && options.mode.isEmpty())
            options.mode = arg;
        else
            fail(QStringLiteral("unknown argument %1").arg(arg));
    }
    if (options.to < 0)
        options.to = options.entries;
    options.reps = std::max(options.reps, 1);
    if (options.clientReps < 0 || options.clientReps > options.reps)
        options.clientReps = options.reps;
    return options;
}

void say(const QString& text)
{
    std::fprintf(stderr, "bench: %s\n", text.toUtf8().constData());
}

// Gives the heap back between contenders, so none starts on pages another left behind.
void settle()
{
    malloc_trim(0);
}

struct OpenConnection {
    DbConnection connection;
    explicit OpenConnection(const Environment& env, const QString& database)
    {
        connection.settings() = settingsFor(env, database);
        connection.open();
    }
};

qint64 storedBytesOf(DocumentTable& table, qint64& rows)
{
    qint64 bytes = 0;
    rows = table.rowCount();
    if (table.isEmpty())
        return 0;
    table.first();
    for (int row = 0; row < table.rowCount(); ++row) {
        for (size_t column = 0; column < table.columns().size(); ++column) {
            const CellValue* value = table.currentValue(int(column));
            if (value && !value->isNull)
                bytes += value->bytes.size();
        }
        table.next();
    }
    table.first();
    return bytes;
}

NewDocument newDocument(qint64 contentBytes)
{
    NewDocument document;
    document.description = QStringLiteral("Planos del edificio de la Diputación — versión definitiva, año 2024").toUtf8();
    document.path = QStringLiteral("C:\\Documentos\\Proyectos\\Planos de la Diputación (versión nº 7).zip").toUtf8();
    document.creationDate = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    document.remark = QStringLiteral("Entregado por Begoña Ibáñez; revisión de la señalización pendiente.").toUtf8();
    noise(document.content, contentBytes, 0xd055a7a);
    return document;
}

// The new-record steps as the window takes them: insert (which stamps the
// date), set the fields, post.
void postThroughTable(DocumentTable& table, const NewDocument& document)
{
    table.insert();
    table.tTablaficherodescripcion.setAsString(QString::fromUtf8(document.description));
    table.tTablaficherorutafisica.setAsString(QString::fromUtf8(document.path));
    table.tTablaficherocontenido.setAsBytes(document.content);
    table.tTablaobservacion.setAsString(QString::fromUtf8(document.remark));
    table.post();
}

void waitForPurge(MYSQL* admin)
{
    // Deleting a large row leaves its pages to the purge thread; the next
    // measurement must not share the server with that work.
    rawExecute(admin, "SET GLOBAL innodb_max_purge_lag_wait = 0");
}

// The least any durable write can do: no temporary name, no other process.
void writeAndSync(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0 ||
        ::close(fd) != 0)
        fail(QStringLiteral("direct write of %1 failed").arg(path));
}

void moveTo(DocumentTable& table, quint64 codigo)
{
    table.first();
    for (int row = 0; row < table.rowCount(); ++row, table.next())
        if (table.tTablacodigo.asString().toULongLong() == codigo)
            return;
    fail(QStringLiteral("no record with codigo %1").arg(codigo));
}

// ---- subprocess modes: one thing each, then the peak -----------------------

int runOnly(const Options& options)
{
    const Environment env = environment();
    std::printf("rss_start_kib=%lld\n", (long long)currentRssKib());
    if (options.only == QLatin1String("open") || options.only == QLatin1String("refresh")) {
        OpenConnection open(env, env.database);
        DocumentTable table(open.connection);
        std::printf("rss_connected_kib=%lld\n", (long long)currentRssKib());
        table.open();
        std::printf("peak_open_kib=%lld\nrss_open_kib=%lld\n", (long long)peakRssKib(), (long long)currentRssKib());
        if (options.only == QLatin1String("refresh")) {
            table.refresh();
            std::printf("rss_refresh_kib=%lld\n", (long long)currentRssKib());
        }
        qint64 rows = 0;
        const qint64 bytes = storedBytesOf(table, rows);
        std::printf("peak_kib=%lld\nrows=%lld\nstored_bytes=%lld\n", (long long)peakRssKib(), (long long)rows,
                    (long long)bytes);
        return 0;
    }
    if (options.only == QLatin1String("keep")) {
        MysqlHandle raw = connectRaw(env, env.database);
        std::printf("rss_connected_kib=%lld\n", (long long)currentRssKib());
        const std::vector<std::string> values = scanKeep(raw.get());
        qint64 bytes = 0;
        for (const std::string& value : values)
            bytes += qint64(value.size());
        std::printf("peak_kib=%lld\nvalues=%lld\nstored_bytes=%lld\n", (long long)peakRssKib(),
                    (long long)values.size(), (long long)bytes);
        return 0;
    }
    if (options.only == QLatin1String("post") || options.only == QLatin1String("post-bare")) {
        const bool bare = options.only == QLatin1String("post-bare");
        OpenConnection open(env, env.database);
        MysqlHandle raw = connectRaw(env, env.database);
        DocumentTable table(open.connection);
        table.setAfterInsert(stampCreationDate);
        table.open();
        table.last();
        const qint64 baseline = currentRssKib();
        if (!resetPeakRss())
            fail(QStringLiteral("cannot reset the peak RSS through /proc/self/clear_refs"));
        const qint64 peakBefore = peakRssKib();
        qint64 recordBytes = 0;
        {
            const NewDocument document = newDocument(options.postMib * 1024 * 1024);
            recordBytes = document.content.size() + document.description.size() + document.path.size() +
                          document.creationDate.size() + document.remark.size();
            if (bare) {
                const quint64 id = insertBare(raw.get(), document);
                std::printf("peak_kib=%lld\n", (long long)peakRssKib());
                rawExecute(raw.get(), "DELETE FROM documentos WHERE codigo = " + QByteArray::number(id));
            } else {
                postThroughTable(table, document);
                std::printf("peak_kib=%lld\n", (long long)peakRssKib());
                table.deleteRecord();
            }
        }
        std::printf("baseline_kib=%lld\npeak_after_reset_kib=%lld\nrecord_bytes=%lld\n", (long long)baseline,
                    (long long)peakBefore, (long long)recordBytes);
        return 0;
    }
    if (options.only == QLatin1String("download") || options.only == QLatin1String("download-bare")) {
        // One download of the attachment of record `codigo` on its own: its
        // peak over the open table, and for strace, what it does.
        const bool bare = options.only == QLatin1String("download-bare");
        OpenConnection open(env, env.database);
        MysqlHandle raw = connectRaw(env, env.database);
        DocumentTable table(open.connection);
        table.open();
        moveTo(table, options.codigo);
        const QString target = QDir(env.workDir).filePath(QStringLiteral("download-probe.bin"));
        const qint64 baseline = currentRssKib();
        if (!resetPeakRss())
            fail(QStringLiteral("cannot reset the peak RSS through /proc/self/clear_refs"));
        const double start = monotonicSeconds();
        if (bare)
            writeAndSync(target, fetchContentBare(raw.get(), options.codigo));
        else
            downloadAsTheWindowDoes(table, target);
        std::printf("seconds=%.6f\npeak_kib=%lld\nbaseline_kib=%lld\nafter_kib=%lld\nattachment_bytes=%lld\n",
                    monotonicSeconds() - start, (long long)peakRssKib(), (long long)baseline,
                    (long long)currentRssKib(), (long long)QFileInfo(target).size());
        QFile::remove(target);
        return 0;
    }
    fail(QStringLiteral("unknown --only %1").arg(options.only));
}

int runFill(const Options& options)
{
    const Environment env = environment();
    const Catalogue catalogue(options.entries, options.totalMib * 1024 * 1024, options.seed);
    MysqlHandle raw = connectRaw(env, env.database);
    const double start = monotonicSeconds();
    catalogue.fill(raw.get(), options.from, options.to);
    const double elapsed = monotonicSeconds() - start;
    const qint64 bytes = catalogue.attachmentBytes(options.from, options.to);
    say(QStringLiteral("filled entries %1..%2, %3 MiB of attachments in %4 s (%5 MiB/s)")
            .arg(options.from + 1)
            .arg(options.to)
            .arg(double(bytes) / mib, 0, 'f', 1)
            .arg(elapsed, 0, 'f', 1)
            .arg(double(bytes) / mib / elapsed, 0, 'f', 0));
    return 0;
}

// ---- timing ----------------------------------------------------------------

// Wall time decides the goals. CPU time (this process's, or the child's) is
// shown beside it: the machine is shared, and the CPU time of the client
// side moves far less with other people's load than the wall time does.
struct Sample {
    double wall = 0;
    double cpu = NAN;
};

class Stopwatch {
public:
    Stopwatch() : wall_(monotonicSeconds()), cpu_(processCpuSeconds()) {}
    Sample stop() const { return {monotonicSeconds() - wall_, processCpuSeconds() - cpu_}; }

private:
    double wall_;
    double cpu_;
};

Sample childSample(const ChildResult& child)
{
    return {child.endedAt - child.startedAt, child.cpuSeconds};
}

struct Contender {
    QString name;
    std::function<Sample()> run; // the measured part only
    std::vector<Sample> samples;
    // A slow contender without a goal may sit out the later repetitions.
    int maxReps = 1 << 30;

    Contender() = default;
    Contender(QString name_, std::function<Sample()> run_, int maxReps_ = 1 << 30)
        : name(std::move(name_)), run(std::move(run_)), maxReps(maxReps_)
    {
    }

    std::vector<double> walls() const
    {
        std::vector<double> values;
        for (const Sample& sample : samples)
            values.push_back(sample.wall);
        return values;
    }
};

// Every repetition runs each contender once, the order rotated from one
// repetition to the next, so drift in the machine's load hits all of them.
void alternate(std::vector<Contender*> contenders, int reps, const QString& what, bool warmUp = false)
{
    // A first round, not counted, for contenders whose first run pays for
    // things later ones find ready (the page cache, the disk's queue).
    if (warmUp)
        for (Contender* contender : contenders) {
            contender->run();
            settle();
        }
    for (int rep = 0; rep < reps; ++rep) {
        for (size_t k = 0; k < contenders.size(); ++k) {
            Contender& contender = *contenders[(k + size_t(rep)) % contenders.size()];
            if (int(contender.samples.size()) >= contender.maxReps)
                continue;
            contender.samples.push_back(contender.run());
            settle();
        }
        QString line = QStringLiteral("%1 rep %2:").arg(what).arg(rep + 1);
        for (const Contender* contender : contenders)
            if (int(contender->samples.size()) == rep + 1)
                line += QStringLiteral(" %1 %2 s (CPU %3 s);")
                            .arg(contender->name)
                            .arg(contender->samples.back().wall, 0, 'f', 3)
                            .arg(contender->samples.back().cpu, 0, 'f', 3);
        say(line);
    }
}

// The median over repetitions of a's time divided by b's in the same repetition.
double pairedRatio(const Contender& a, const Contender& b, bool cpu = false)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.samples.size() && i < b.samples.size(); ++i) {
        const double x = cpu ? a.samples[i].cpu : a.samples[i].wall;
        const double y = cpu ? b.samples[i].cpu : b.samples[i].wall;
        if (!std::isnan(x) && !std::isnan(y) && y > 0)
            ratios.push_back(x / y);
    }
    return ratios.empty() ? NAN : median(ratios);
}

struct Report {
    struct Row {
        QString item, contender, median, ratio, goal, result;
    };
    std::vector<Row> rows;

    void time(const QString& item, const Contender& contender, const Contender* reference, std::optional<double> goal,
              bool showCpu = false)
    {
        Row row{item, contender.name, QStringLiteral("%1 s").arg(median(contender.walls()), 0, 'f', 3), QString(),
                QStringLiteral("—"), QStringLiteral("—")};
        if (reference) {
            const double ratio = pairedRatio(contender, *reference);
            row.ratio = QStringLiteral("%1 × %2").arg(ratio, 0, 'f', 2).arg(reference->name);
            const double cpuRatio = pairedRatio(contender, *reference, true);
            if (showCpu && !std::isnan(cpuRatio))
                row.ratio += QStringLiteral(" (client CPU %1 ×)").arg(cpuRatio, 0, 'f', 2);
            if (goal) {
                row.goal = QStringLiteral("≤ %1 × %2").arg(*goal, 0, 'f', 2).arg(reference->name);
                row.result = ratio <= *goal ? QStringLiteral("PASS") : QStringLiteral("MISS");
            }
        }
        rows.push_back(row);
    }

    // A goal in time itself, for work that has no bare reference to race.
    void timeWithin(const QString& item, const Contender& contender, double goalSeconds)
    {
        const double value = median(contender.walls());
        rows.push_back({item, contender.name, QStringLiteral("%1 ms").arg(value * 1000, 0, 'f', 2), QStringLiteral("—"),
                        QStringLiteral("≤ %1 ms").arg(goalSeconds * 1000, 0, 'f', 0),
                        value <= goalSeconds ? QStringLiteral("PASS") : QStringLiteral("MISS")});
    }

    void memory(const QString& item, const QString& contender, double mibValue, const QString& ratio,
                const QString& goal, std::optional<bool> pass)
    {
        rows.push_back({item, contender, QStringLiteral("%1 MiB").arg(mibValue, 0, 'f', 1), ratio, goal,
                        pass ? (*pass ? QStringLiteral("PASS") : QStringLiteral("MISS")) : QStringLiteral("—")});
    }

    void print() const
    {
        std::printf("| Item | Contender | Median | Paired ratio (median) | Goal | Result |\n");
        std::printf("|---|---|---|---|---|---|\n");
        for (const Row& row : rows)
            std::printf("| %s | %s | %s | %s | %s | %s |\n", row.item.toUtf8().constData(),
                        row.contender.toUtf8().constData(), row.median.toUtf8().constData(),
                        row.ratio.toUtf8().constData(), row.goal.toUtf8().constData(),
                        row.result.toUtf8().constData());
    }
};

std::map<QString, QString> runSelf(const QStringList& args,
                                   const std::vector<std::pair<QByteArray, QByteArray>>& extraEnv = {})
{
    QStringList argv{QCoreApplication::applicationFilePath()};
    argv += args;
    const ChildResult child = runChild(argv, extraEnv);
    if (child.exitCode != 0)
        fail(QStringLiteral("%1 failed (exit %2)").arg(args.join(u' ')).arg(child.exitCode));
    return keyValues(child.output);
}

double kibToMib(const QString& kib)
{
    return kib.toDouble() / 1024.0;
}

// Freeing what a contender read is not part of its time, for any of them.
struct OpenContenders {
    Contender open, bareA, keepB;
    OpenContenders(DbConnection& connection, MYSQL* raw)
    {
        open = {QStringLiteral("DocumentTable::open()"), [&connection] {
                    DocumentTable documents(connection);
                    const Stopwatch watch;
                    documents.open();
                    return watch.stop();
                }};
        bareA = {QStringLiteral("(a) bare loop"), [raw] {
                     const Stopwatch watch;
                     scanDiscard(raw);
                     return watch.stop();
                 }};
        keepB = {QStringLiteral("(b) std::string loop"), [raw] {
                     const Stopwatch watch;
                     const std::vector<std::string> values = scanKeep(raw);
                     const Sample sample = watch.stop();
                     return sample;
                 }};
    }
};

int runGrowth(const Options& options)
{
    const Environment env = environment();
    OpenConnection open(env, env.database);
    MysqlHandle raw = connectRaw(env, env.database);
    const ScanTotals totals = scanDiscard(raw.get());
    OpenContenders c(open.connection, raw.get());
    alternate({&c.open, &c.bareA, &c.keepB}, options.reps, QStringLiteral("growth"));
    const auto memory = runSelf({QStringLiteral("--only"), QStringLiteral("open")});
    const double stored = double(totals.bytes) / mib;
    const double peak = kibToMib(memory.at(QStringLiteral("peak_kib")));
    const double limit = 1.10 * stored + 64;
    std::printf("| %lld | %.1f | %.3f | %.3f | %.3f | %.2f | %.2f | %.1f | %.3f | %.1f | %s |\n",
                (long long)totals.rows, stored, median(c.open.walls()), median(c.bareA.walls()),
                median(c.keepB.walls()), pairedRatio(c.open, c.keepB), pairedRatio(c.open, c.keepB, true), peak,
                peak / stored, limit, peak <= limit ? "PASS" : "MISS");
    return 0;
}

QString writeSettings(const Environment& env, const QString& database)
{
    const QString path = QDir(env.workDir).filePath(database + QStringLiteral(".INI"));
    QFile file(path);
    const QByteArray text = "[BD]\nServidor=" + env.host.toUtf8() + "\nPuerto=" + QByteArray::number(env.port) +
                            "\nCatálogo=" + database.toUtf8() + "\nUsuario=" + env.user.toUtf8() +
                            "\nContraseña=" + env.password.toUtf8() + "\n";
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        fail(QStringLiteral("cannot write %1").arg(path));
    return path;
}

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

void measureOpen(Run& run)
{
    const Environment& env = run.env;
    Contender cli{QStringLiteral("mariadb -B > /dev/null"), [&env] {
                      const ChildResult child = runChild(
                          {QStringLiteral("mariadb"), QStringLiteral("--no-defaults"), QStringLiteral("-B"),
                           QStringLiteral("-h"), env.host, QStringLiteral("-P"), QString::number(env.port),
                           QStringLiteral("-u"), env.user, env.database, QStringLiteral("-e"),
                           QString::fromUtf8(openStatement)},
                          {{"MYSQL_PWD", env.password.toUtf8()}}, true);
                      if (child.exitCode != 0)
                          fail(QStringLiteral("mariadb client failed"));
                      return childSample(child);
                  }, run.options.clientReps};
    OpenContenders& c = run.open;
    alternate({&c.open, &c.bareA, &c.keepB, &cli}, run.options.reps, QStringLiteral("open"));
    const QString item =
        QStringLiteral("1. Open (%1 rows, %2 MiB read)").arg(run.totals.rows).arg(run.stored, 0, 'f', 1);
    run.report.time(item, c.open, &c.keepB, 1.15, true);
    run.report.time(item, c.bareA, &c.keepB, std::nullopt, true);
    run.report.time(item, c.keepB, nullptr, std::nullopt);
    if (!cli.samples.empty())
        run.report.time(item, cli, &c.keepB, std::nullopt, true);
}

void measureOpenMemory(Run& run)
{
    say(QStringLiteral("memory of open"));
    const auto openMemory = runSelf({QStringLiteral("--only"), QStringLiteral("open")});
    const double openPeak = kibToMib(openMemory.at(QStringLiteral("peak_kib")));
    const double openLimit = 1.10 * run.stored + 64;
    if (openMemory.at(QStringLiteral("stored_bytes")).toLongLong() != run.totals.bytes)
        fail(QStringLiteral("the table holds %1 bytes, the server sent %2")
                 .arg(openMemory.at(QStringLiteral("stored_bytes")))
                 .arg(run.totals.bytes));
    const auto keepMemory = runSelf({QStringLiteral("--only"), QStringLiteral("keep")});
    const double keepPeak = kibToMib(keepMemory.at(QStringLiteral("peak_kib")));
    const QString item = QStringLiteral("2. Open, peak RSS (stored %1 MiB)").arg(run.stored, 0, 'f', 1);
    run.report.memory(item, QStringLiteral("process doing only open()"), openPeak,
                      QStringLiteral("%1 × stored; %2 × (b)")
                          .arg(openPeak / run.stored, 0, 'f', 3)
                          .arg(openPeak / keepPeak, 0, 'f', 3),
                      QStringLiteral("≤ 1.10 × stored + 64 = %1 MiB").arg(openLimit, 0, 'f', 1),
                      openPeak <= openLimit);
    run.report.memory(item, QStringLiteral("process doing only (b)"), keepPeak,
                      QStringLiteral("%1 × stored").arg(keepPeak / run.stored, 0, 'f', 3), QStringLiteral("—"),
                      std::nullopt);
}

void measureRefresh(Run& run)
{
    MYSQL* raw = run.raw;
    // Each contender gets its old set just before its turn and drops it
    // after, so that the bench never holds more than two sets at once.
    DocumentTable table(run.connection);
    Contender refresh{QStringLiteral("DocumentTable::refresh()"), [&table] {
                          table.open();
                          const Stopwatch watch;
                          table.refresh();
                          const Sample sample = watch.stop();
                          table.close();
                          return sample;
                      }};
    // The reference refresh: a new set read while the old one is still
    // held, then the old one dropped.
    Contender keepAgain{QStringLiteral("(b′) std::string loop replacing a held set"), [raw] {
                            std::vector<std::string> held = scanKeep(raw);
                            const Stopwatch watch;
                            std::vector<std::string> fresh = scanKeep(raw);
                            held = std::move(fresh);
                            return watch.stop();
                        }};
    Contender keepB{run.open.keepB.name, run.open.keepB.run};
    alternate({&refresh, &keepB, &keepAgain}, run.options.reps, QStringLiteral("refresh"));
    const QString item = QStringLiteral("3. Refresh");
    run.report.time(item, refresh, &keepB, 1.15, true);
    run.report.time(item, refresh, &keepAgain, std::nullopt, true);
    run.report.time(item, keepB, nullptr, std::nullopt);
    run.report.time(item, keepAgain, &keepB, std::nullopt, true);
}

void measureRefreshMemory(Run& run)
{
    say(QStringLiteral("memory of refresh"));
    const auto refreshMemory = runSelf({QStringLiteral("--only"), QStringLiteral("refresh")});
    const double refreshPeak = kibToMib(refreshMemory.at(QStringLiteral("peak_kib")));
    const double refreshLimit = 2 * run.stored + 64;
    run.report.memory(QStringLiteral("3. Refresh, peak RSS"), QStringLiteral("process doing open() + refresh()"),
                      refreshPeak, QStringLiteral("%1 × stored").arg(refreshPeak / run.stored, 0, 'f', 3),
                      QStringLiteral("≤ 2 × stored + 64 = %1 MiB").arg(refreshLimit, 0, 'f', 1),
                      refreshPeak <= refreshLimit);
}

void measurePost(Run& run, DocumentTable& table, const NewDocument& document)
{
    MYSQL* raw = run.raw;
    MYSQL* admin = run.admin;
    Contender post{QStringLiteral("insert() + fields + post()"), [&table, &document, admin] {
                       const Stopwatch watch;
                       postThroughTable(table, document);
                       const Sample sample = watch.stop();
                       if (table.tTablaficherocontenido.asBytes().size() != document.content.size())
                           fail(QStringLiteral("the posted record lost its attachment"));
                       table.deleteRecord();
                       waitForPurge(admin);
                       return sample;
                   }};
    Contender bare{QStringLiteral("bare prepared INSERT, long data"), [raw, admin, &document] {
                       const Stopwatch watch;
                       const quint64 id = insertBare(raw, document);
                       const Sample sample = watch.stop();
                       rawExecute(raw, "DELETE FROM documentos WHERE codigo = " + QByteArray::number(id));
                       waitForPurge(admin);
                       return sample;
                   }};
    alternate({&post, &bare}, run.options.reps, QStringLiteral("post"), true);
    const QString item = QStringLiteral("4. Post, %1 MiB attachment").arg(run.options.postMib);
    run.report.time(item, post, &bare, 1.2, true);
    run.report.time(item, bare, nullptr, std::nullopt);
}

void measureDownloadMemory(Run& run, quint64 codigo)
{
    say(QStringLiteral("memory of download"));
    for (const QString& mode : {QStringLiteral("download"), QStringLiteral("download-bare")}) {
        const auto memory =
            runSelf({QStringLiteral("--only"), mode, QStringLiteral("--codigo"), QString::number(codigo)});
        const double growth =
            kibToMib(memory.at(QStringLiteral("peak_kib"))) - kibToMib(memory.at(QStringLiteral("baseline_kib")));
        const double attachment = memory.at(QStringLiteral("attachment_bytes")).toDouble() / mib;
        const double limit = 1.1 * attachment + 16;
        const bool ours = mode == QLatin1String("download");
        run.report.memory(QStringLiteral("5. Download, peak RSS over the open table"),
                          ours ? QStringLiteral("dataSize() + asBytes() + AttachmentFile::write")
                               : QStringLiteral("bare prepared SELECT + write + fsync"),
                          growth,
                          QStringLiteral("%1 × attachment; %2 MiB still held after")
                              .arg(growth / attachment, 0, 'f', 2)
                              .arg(kibToMib(memory.at(QStringLiteral("after_kib"))) -
                                       kibToMib(memory.at(QStringLiteral("baseline_kib"))),
                                   0, 'f', 1),
                          ours ? QStringLiteral("≤ 1.1 × attachment + 16 = %1 MiB").arg(limit, 0, 'f', 1)
                               : QStringLiteral("—"),
                          ours ? std::optional<bool>(growth <= limit) : std::nullopt);
    }
}

void measureDownload(Run& run, DocumentTable& table, const NewDocument& document)
{
    postThroughTable(table, document);
    const quint64 codigo = table.tTablacodigo.asString().toULongLong();
    // Read again, so that the record holds its attachment as every record
    // does after an open: on the server.
    table.refresh();
    const QByteArray& content = document.content;
    const QString source = QDir(run.env.memoryDir).filePath(QStringLiteral("attachment-source.bin"));
    {
        QFile file(source);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            fail(QStringLiteral("cannot write %1").arg(source));
    }
    const QString targetDir = QDir(run.env.workDir).filePath(QStringLiteral("downloads"));
    QDir().mkpath(targetDir);
    const QString savedTarget = QDir(targetDir).filePath(QStringLiteral("Planos (versión nº 7).zip"));
    const QString otherTarget = QDir(targetDir).filePath(QStringLiteral("reference-copy.zip"));
    // Each contender writes a new file; removing it is not part of the time.
    // Whatever the server or an earlier contender left unwritten goes to the
    // disk first, so that no fsync waits for someone else's data.
    auto checkAndRemove = [&content](const QString& path) {
        if (QFileInfo(path).size() != content.size())
            fail(QStringLiteral("%1 has the wrong size").arg(path));
        QFile::remove(path);
        ::sync();
    };
    ::sync();
    MYSQL* raw = run.raw;
    Contender download{QStringLiteral("dataSize() + asBytes() + AttachmentFile::write"), [&] {
                           const Stopwatch watch;
                           downloadAsTheWindowDoes(table, savedTarget);
                           const Sample sample = watch.stop();
                           checkAndRemove(savedTarget);
                           return sample;
                       }};
    Contender bare{QStringLiteral("bare prepared SELECT + write + fsync"), [&] {
                       const Stopwatch watch;
                       writeAndSync(otherTarget, fetchContentBare(raw, codigo));
                       const Sample sample = watch.stop();
                       checkAndRemove(otherTarget);
                       return sample;
                   }};
    Contender dd{QStringLiteral("dd bs=1M conv=fsync (from tmpfs)"), [&] {
                     const ChildResult child =
                         runChild({QStringLiteral("dd"), QStringLiteral("if=") + source,
                                   QStringLiteral("of=") + otherTarget, QStringLiteral("bs=1M"),
                                   QStringLiteral("conv=fsync"), QStringLiteral("status=none")},
                                  {}, true);
                     if (child.exitCode != 0)
                         fail(QStringLiteral("dd failed"));
                     checkAndRemove(otherTarget);
                     return childSample(child);
                 }};
    Contender direct{QStringLiteral("open + write + fsync in process, from memory"), [&] {
                         const Stopwatch watch;
                         writeAndSync(otherTarget, content);
                         const Sample sample = watch.stop();
                         checkAndRemove(otherTarget);
                         return sample;
                     }};
    alternate({&download, &bare, &dd, &direct}, run.options.reps, QStringLiteral("download"), true);
    const QString item = QStringLiteral("5. Download, %1 MiB").arg(run.options.postMib);
    run.report.time(item, download, &bare, 1.2, true);
    run.report.time(item, download, &dd, std::nullopt);
    run.report.time(item, bare, nullptr, std::nullopt);
    run.report.time(item, dd, nullptr, std::nullopt);
    run.report.time(item, direct, &bare, std::nullopt);
    measureDownloadMemory(run, codigo);
    QFile::remove(source);
    QDir(targetDir).removeRecursively();
    table.deleteRecord();
    waitForPurge(run.admin);
}

void measureFlatCost(Run& run)
{
    const Environment& env = run.env;
    if (env.smallDatabase.isEmpty())
        return;
    OpenConnection small(env, env.smallDatabase);
    Contender full{QStringLiteral("open(), catalogue"), run.open.open.run};
    Contender tenth{QStringLiteral("open(), same entries, 1/10 of the attachment bytes"), [&small] {
                        DocumentTable documents(small.connection);
                        const Stopwatch watch;
                        documents.open();
                        return watch.stop();
                    }};
    alternate({&full, &tenth}, run.options.reps, QStringLiteral("flat cost"));
    const QString item = QStringLiteral("7. Open, 10 × the attachment bytes");
    run.report.time(item, full, &tenth, 1.1, true);
    run.report.time(item, tenth, nullptr, std::nullopt);

    say(QStringLiteral("memory of open, 1/10 of the attachment bytes"));
    const auto fullMemory = runSelf({QStringLiteral("--only"), QStringLiteral("open")});
    const auto tenthMemory = runSelf({QStringLiteral("--only"), QStringLiteral("open")},
                                     {{"DOSSAVA_BENCH_DB", env.smallDatabase.toUtf8()}});
    const double fullPeak = kibToMib(fullMemory.at(QStringLiteral("peak_kib")));
    const double tenthPeak = kibToMib(tenthMemory.at(QStringLiteral("peak_kib")));
    run.report.memory(item + QStringLiteral(", peak RSS"), QStringLiteral("process doing only open(), catalogue"),
                      fullPeak, QStringLiteral("%1 MiB over 1/10 of the bytes").arg(fullPeak - tenthPeak, 0, 'f', 1),
                      QStringLiteral("within 8 MiB"), std::abs(fullPeak - tenthPeak) <= 8);
    run.report.memory(item + QStringLiteral(", peak RSS"), QStringLiteral("the same, 1/10 of the attachment bytes"),
                      tenthPeak, QString(), QStringLiteral("—"), std::nullopt);
}

void measurePostMemory(Run& run)
{
    say(QStringLiteral("memory of post"));
    for (const QString& mode : {QStringLiteral("post"), QStringLiteral("post-bare")}) {
        const auto postMemory = runSelf({QStringLiteral("--only"), mode, QStringLiteral("--post-mib"),
                                         QString::number(run.options.postMib)});
        const double growth = kibToMib(postMemory.at(QStringLiteral("peak_kib"))) -
                              kibToMib(postMemory.at(QStringLiteral("baseline_kib")));
        const double record = postMemory.at(QStringLiteral("record_bytes")).toDouble() / mib;
        const bool ours = mode == QLatin1String("post");
        run.report.memory(
            QStringLiteral("4. Post, peak RSS over the open table"),
            ours ? QStringLiteral("insert() + fields + post()") : QStringLiteral("bare prepared INSERT, long data"),
            growth, QStringLiteral("record %1 MiB + %2 MiB").arg(record, 0, 'f', 1).arg(growth - record, 0, 'f', 1),
            ours ? QStringLiteral("≤ record + 32 = %1 MiB").arg(record + 32, 0, 'f', 1) : QStringLiteral("—"),
            ours ? std::optional<bool>(growth <= record + 32) : std::nullopt);
    }
}

void measureStartup(Run& run)
{
    const Environment& env = run.env;
    if (env.startupProgram.isEmpty())
        return;
    const QString runtimeDir = QDir(env.workDir).filePath(QStringLiteral("xdg-runtime"));
    QDir().mkpath(runtimeDir);
    QFile::setPermissions(runtimeDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto startup = [&env, &runtimeDir](const QString& name, const QString& settings) {
        return Contender{name, [&env, &runtimeDir, settings] {
                             const ChildResult child =
                                 runChild({env.startupProgram, QStringLiteral("--settings"), settings},
                                          {{"QT_QPA_PLATFORM", "offscreen"}, {"XDG_RUNTIME_DIR", runtimeDir.toUtf8()}});
                             const auto values = keyValues(child.output);
                             if (child.exitCode != 0 || !values.count(QStringLiteral("shown_at")))
                                 fail(QStringLiteral("start-up run failed: %1").arg(QString::fromUtf8(child.output)));
                             return Sample{values.at(QStringLiteral("shown_at")).toDouble() - child.startedAt};
                         }};
    };
    Contender empty = startup(QStringLiteral("window shown, empty table"), writeSettings(env, env.emptyDatabase));
    Contender full = startup(QStringLiteral("window shown, catalogue"), writeSettings(env, env.database));
    alternate({&empty, &full}, run.options.reps, QStringLiteral("start-up"));
    const QString item = QStringLiteral("6. Start-up (offscreen)");
    run.report.time(item, empty, nullptr, std::nullopt);
    run.report.time(item, full, &empty, 1.5);
    Contender difference{QStringLiteral("catalogue − empty"), {}};
    for (size_t i = 0; i < full.samples.size(); ++i)
        difference.samples.push_back({full.samples[i].wall - empty.samples[i].wall});
    run.report.time(item, difference, run.open.open.samples.empty() ? nullptr : &run.open.open, std::nullopt);
}

// Find (item 7): one search through the names, remarks and paths of 20,000
// generated entries held in memory, whatever the size of the catalogue on
// the server; the search never asks the server. "no match" looks at every row.
void measureFind(Report& report, int reps)
{
    constexpr int entries = 20000;
    const Catalogue catalogue(entries, 0, 20240611);
    std::vector<Record> rows;
    rows.reserve(entries);
    for (int i = 0; i < entries; ++i) {
        const QByteArray remark = catalogue.remark(i);
        rows.push_back({CellValue::of(catalogue.description(i)), CellValue::of(catalogue.path(i)),
                        remark.isNull() ? CellValue::null() : CellValue::of(remark)});
    }
    const int columns[] = {0, 1, 2};
    FoldedCells cache;
    auto searchFor = [&](const QString& text, int expectedRow, FoldedCells* folded) {
        return [&rows, &columns, text, expectedRow, folded] {
            const Stopwatch watch;
            const int row = TextSearch(text).findRow(rows, columns, 0, TextSearch::Direction::Forward, folded);
            const Sample sample = watch.stop();
            if (row != expectedRow)
                fail(QStringLiteral("find: '%1' found row %2, not %3").arg(text).arg(row).arg(expectedRow));
            return sample;
        };
    };
    const QString nowhere = QStringLiteral("presupuesto extraordinario");
    Contender first{QStringLiteral("no match (every row), first search"), searchFor(nowhere, -1, nullptr)};
    Contender halfWay{QStringLiteral("match half-way, first search"), searchFor(QStringLiteral("Nº 10001"), 10000, nullptr)};
    // The window keeps what it folded, so a repeated search (F3, another text) folds nothing again.
    searchFor(nowhere, -1, &cache)();
    Contender again{QStringLiteral("no match (every row), later searches"), searchFor(nowhere, -1, &cache)};
    alternate({&first, &halfWay, &again}, std::max(reps, 15), QStringLiteral("find"));
    for (const Contender* contender : {&first, &halfWay, &again})
        report.timeWithin(QStringLiteral("Find, 20,000 entries in memory"), *contender, 0.020);
}

int runFind(const Options& options)
{
    Report report;
    measureFind(report, options.reps);
    report.print();
    return 0;
}

int runAll(const Options& options)
{
    const Environment env = environment();
    Report report;
    OpenConnection open(env, env.database);
    MysqlHandle raw = connectRaw(env, env.database);
    MysqlHandle admin = connectRaw(env, env.database);
    OpenContenders contenders(open.connection, raw.get());
    Run run{env, options, report, open.connection, raw.get(), admin.get(), {}, 0, contenders};

    run.totals = scanDiscard(raw.get());
    run.stored = double(run.totals.bytes) / mib;
    const QByteArray attachments =
        rawScalar(raw.get(), "SELECT COALESCE(SUM(LENGTH(ficherocontenido)), 0) FROM documentos");
    say(QStringLiteral("catalogue: %1 rows, %2 MiB of values (%3 MiB of attachments)")
            .arg(run.totals.rows)
            .arg(run.stored, 0, 'f', 1)
            .arg(attachments.toDouble() / mib, 0, 'f', 1));

    auto wants = [&options](char item) { return options.items.contains(QLatin1Char(item)); };
    if (wants('1'))
        measureOpen(run);
    if (wants('2'))
        measureOpenMemory(run);
    if (wants('3')) {
        measureRefresh(run);
        settle();
        measureRefreshMemory(run);
    }
    if (wants('4') || wants('5')) {
        const NewDocument document = newDocument(options.postMib * 1024 * 1024);
        DocumentTable table(open.connection);
        table.setAfterInsert(stampCreationDate);
        table.open();
        table.last();
        if (wants('4'))
            measurePost(run, table, document);
        if (wants('5'))
            measureDownload(run, table, document);
    }
    if (wants('4'))
        measurePostMemory(run);
    if (wants('6'))
        measureStartup(run);
    if (wants('7'))
        measureFlatCost(run);
    if (wants('8'))
        measureFind(report, options.reps);

    report.print();
    return 0;
}

}

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    try {
        if (!options.only.isEmpty())
            return runOnly(options);
        if (options.mode == QLatin1String("fill"))
            return runFill(options);
        if (options.mode == QLatin1String("growth"))
            return runGrowth(options);
        if (options.mode == QLatin1String("run"))
            return runAll(options);
        if (options.mode == QLatin1String("find"))
            return runFind(options);
    } catch (const DossavaError& error) {
        fail(error.userMessage());
    }
    fail(QStringLiteral("usage: dossava_bench run|growth|fill|find|--only open|keep|refresh|post|post-bare|download|download-bare "
                        "[--reps N] [--client-reps N] [--entries N --total-mib M --from A --to B] [--post-mib M] "
                        "[--codigo N] [--items 12345678]"));
}
