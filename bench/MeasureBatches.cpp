// Items 18 and 19: "Añadir documentos…" and "Descargar ficheros…", each a
// batch on a worker's connection, against the bare loops a program would
// write for the same rows over one connection: prepared INSERTs reading each
// file in 1 MiB pieces, and SELECT + write + fsync per file.
#include "bench/Measurements.h"
#include "bench/Workload.h"

#include "ui/AddingDocuments.h"
#include "ui/DownloadingFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

#include <random>

namespace bench {

namespace {

// One batch: how many files, the bytes of each, and the goal handed to the report together with
// the bare loop to compare with.
struct BatchSize {
    int files;
    qint64 bytes;
    double goal;
};

// Many small files, about 98 MiB in all, and a few large ones, 960 MiB in all: the first weighs
// the cost per row, the second the cost per byte.
constexpr BatchSize batchSizes[] = {{1000, 100 * 1024, 1.3}, {20, 48 * 1024 * 1024, 1.2}};
// How much the process may grow over its memory before the batch.
constexpr double memoryGoalMib = 32;

// Whole units only: 48 * 1024 * 1024 shifted by 20 gives 48 MiB, 100 * 1024 shifted by 10 gives
// 100 KiB.
QString sizeLabel(const BatchSize& size)
{
    return size.bytes >= 1024 * 1024 ? QStringLiteral("%1 files of %2 MiB").arg(size.files).arg(size.bytes >> 20)
                                     : QStringLiteral("%1 files of %2 KiB").arg(size.files).arg(size.bytes >> 10);
}

// Writes the files to be added and returns their paths. The sync before returning keeps the
// writing back of these files out of the times taken next.
QStringList writeSourceFiles(const QString& folder, const BatchSize& size)
{
    QDir().mkpath(folder);
    // A fixed seed, so each call draws the same sequence.
    std::mt19937 random(7);
    QByteArray bytes(size.bytes, Qt::Uninitialized);
    QStringList files;
    for (int i = 0; i < size.files; ++i) {
        // One buffer serves all the files; changing a byte in every 4096 is enough to make their
        // contents differ without filling the whole buffer each time. A 100 KiB file gets 25 new
        // bytes, a 48 MiB one 12,288.
        for (qsizetype at = 0; at < bytes.size(); at += 4096)
            bytes[at] = char(random());
        // Padded to four digits, as in "escaneo 0007.pdf".
        const QString path = QDir(folder).filePath(QStringLiteral("escaneo %1.pdf").arg(i, 4, 10, QLatin1Char('0')));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            fail(QStringLiteral("cannot write %1").arg(path));
        files << path;
    }
    ::sync();
    return files;
}

// The bare loop: one prepared INSERT, each file read and sent in 1 MiB pieces.
void insertFilesBare(MYSQL* mysql, const QStringList& files)
{
    const QByteArray sql = "INSERT INTO documentos (ficherodescripcion, fechaalta, ficherorutafisica, "
                           "ficherocontenido) VALUES (?, NOW(), ?, ?)";
    MysqlStatementHandle statement(mysql_stmt_init(mysql));
    if (!statement || mysql_stmt_prepare(statement.get(), sql.constData(), sql.size()))
        fail(QStringLiteral("prepare: %1").arg(QString::fromUtf8(mysql_error(mysql))));
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    for (const QString& path : files) {
        // Drops the last suffix only, so "escaneo 0007.pdf" is stored under the description
        // "escaneo 0007".
        const QByteArray name = QFileInfo(path).completeBaseName().toUtf8();
        const QByteArray stored = path.toUtf8();
        unsigned long nameLength = static_cast<unsigned long>(name.size());
        unsigned long pathLength = static_cast<unsigned long>(stored.size());
        // Bound anew for each file, because the binds point at this pass's name, path and lengths,
        // which must stay alive until the execute below.
        MYSQL_BIND binds[3]{};
        binds[0].buffer_type = MYSQL_TYPE_STRING;
        binds[0].buffer = const_cast<char*>(name.constData());
        binds[0].length = &nameLength;
        binds[1].buffer_type = MYSQL_TYPE_STRING;
        binds[1].buffer = const_cast<char*>(stored.constData());
        binds[1].length = &pathLength;
        // No buffer: the content is sent separately, piece by piece.
        binds[2].buffer_type = MYSQL_TYPE_BLOB;
        if (mysql_stmt_bind_param(statement.get(), binds))
            fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            fail(QStringLiteral("cannot open %1").arg(path));
        // The pieces go to parameter 2, counted from 0, after the binding and before the execute;
        // the server joins them into one value. A 48 MiB file takes 48 full pieces, a 100 KiB file
        // fits in one.
        for (ssize_t got; (got = ::read(fd, piece.data(), size_t(piece.size()))) > 0;)
            if (mysql_stmt_send_long_data(statement.get(), 2, piece.constData(), static_cast<unsigned long>(got)))
                fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
        ::close(fd);
        if (mysql_stmt_execute(statement.get()))
            fail(QString::fromUtf8(mysql_stmt_error(statement.get())));
    }
}

// MAX over an empty table is NULL, which COALESCE turns into 0, so that "greater than this" then
// means every row.
qint64 largestCodigo(MYSQL* raw)
{
    return rawScalar(raw, "SELECT COALESCE(MAX(codigo), 0) FROM documentos").toLongLong();
}

// Leaves an empty folder, synced so that the deletions are not still being written while the next
// run is timed.
void removeFilesIn(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    ::sync();
}

EntriesWhere entriesAfter(qint64 codigo)
{
    return {"`codigo` > ?", {{CellValue::of(QByteArray::number(codigo)), false}}};
}

}

// For each batch size, writes the source files, then times the program's batch against the bare
// loop for adding, for downloading or for both. Each run undoes its own work after its clock has
// stopped, so the next contender starts from the same rows and the same empty folder.
void measureBatches(Run& run, bool adding, bool downloading)
{
    DocumentTable table(run.connection);
    table.open();
    const QString sourceDir = QDir(run.env.workDir).filePath(QStringLiteral("batch-sources"));
    const QString targetDir = QDir(run.env.workDir).filePath(QStringLiteral("batch-targets"));
    for (const BatchSize& size : batchSizes) {
        say(QStringLiteral("batches of %1").arg(sizeLabel(size)));
        const QStringList files = writeSourceFiles(sourceDir, size);
        // The mark that tells the batch's rows from those already there; it has to be read before
        // anything is added. Deleting rows does not wind the key counter back, so later runs get
        // still larger keys and stay above the mark.
        const qint64 before = largestCodigo(run.raw);
        // Deletes what was added above the mark. The contenders call it after stopping their
        // clocks, so neither the deletion nor the wait is part of a time.
        const auto dropAdded = [&] {
            if (mysql_query(run.raw, QByteArray("DELETE FROM documentos WHERE codigo > " + QByteArray::number(before))
                                         .constData()))
                fail(QString::fromUtf8(mysql_error(run.raw)));
            waitForPurge(run.admin);
        };
        if (adding) {
            Contender ours{QStringLiteral("addDocuments() on a worker"), [&] {
                               const Stopwatch watch;
                               const BatchOutcome outcome = addDocuments(run.connection, table, files, nullptr);
                               const Sample sample = watch.stop();
                               // A batch that added fewer files would show too short a time, so it
                               // stops the program instead of counting.
                               if (outcome.done != size.files)
                                   fail(QStringLiteral("added %1 of %2").arg(outcome.done).arg(size.files));
                               dropAdded();
                               return sample;
                           }};
            Contender bare{QStringLiteral("bare prepared INSERTs, 1 MiB pieces"), [&] {
                               const Stopwatch watch;
                               insertFilesBare(run.raw, files);
                               const Sample sample = watch.stop();
                               dropAdded();
                               return sample;
                           }};
            // Passed by address because the samples are gathered in the contenders themselves,
            // from which the report then reads them.
            alternate({&ours, &bare}, run.options.reps, QStringLiteral("adding"), true);
            const QString item = itemLabel(18, QStringLiteral("Añadir documentos, %1").arg(sizeLabel(size)));
            run.report.time(item, ours, &bare, size.goal, true);
            run.report.time(item, bare, nullptr, std::nullopt);
            // Memory is only looked at with the large files, where holding whole contents would
            // show. This is one more batch outside the timed runs, and its rows are removed just
            // below.
            if (size.bytes >= 1024 * 1024)
                reportGrowth(run.report, item, ours.name,
                             growthOf([&] { addDocuments(run.connection, table, files, nullptr); }), memoryGoalMib);
            dropAdded();
        }
        if (downloading) {
            // Downloads leave the rows alone, so one filling serves all the runs of both
            // contenders; the rows go at the end of this block.
            insertFilesBare(run.raw, files);
            // The keys the bare loop reads by: the table's counter leaves gaps.
            std::vector<quint64> codigos;
            const QByteArray query = "SELECT codigo FROM documentos WHERE codigo > " + QByteArray::number(before);
            if (mysql_query(run.raw, query.constData()))
                fail(QString::fromUtf8(mysql_error(run.raw)));
            // The whole result is stored on the client, which leaves the connection free for the
            // SELECTs that follow.
            MysqlResultHandle added(mysql_store_result(run.raw));
            while (MYSQL_ROW row = mysql_fetch_row(added.get()))
                codigos.push_back(QByteArray(row[0]).toULongLong());
            // Answers without asking anyone, so that no question can hold up a timed run.
            const auto ask = [](const QString&) { return ExistingFiles::Replace; };
            removeFilesIn(targetDir);
            Contender ours{QStringLiteral("downloadFiles() on a worker"), [&] {
                               const Stopwatch watch;
                               // The condition limits the download to this batch's rows, leaving
                               // out what the catalogue held before.
                               const BatchOutcome outcome =
                                   downloadFiles(run.connection, table, entriesAfter(before), targetDir, ask, nullptr);
                               const Sample sample = watch.stop();
                               if (outcome.done != size.files)
                                   fail(QStringLiteral("downloaded %1 of %2").arg(outcome.done).arg(size.files));
                               removeFilesIn(targetDir);
                               return sample;
                           }};
            Contender bare{QStringLiteral("bare prepared SELECT + write + fsync per file"), [&] {
                               const Stopwatch watch;
                               // Files are named by their key, which is unique, and each content
                               // is fetched whole before it is written. The folder is emptied
                               // after the clock stops, as for the program's batch.
                               for (const quint64 codigo : codigos)
                                   writeAndSync(QDir(targetDir).filePath(QString::number(codigo)),
                                                fetchContentBare(run.raw, codigo));
                               const Sample sample = watch.stop();
                               removeFilesIn(targetDir);
                               return sample;
                           }};
            alternate({&ours, &bare}, run.options.reps, QStringLiteral("downloading"), true);
            const QString item = itemLabel(19, QStringLiteral("Descargar ficheros, %1").arg(sizeLabel(size)));
            run.report.time(item, ours, &bare, size.goal, true);
            run.report.time(item, bare, nullptr, std::nullopt);
            // An extra download for the memory figure alone; the files it leaves are cleared right
            // after.
            if (size.bytes >= 1024 * 1024)
                reportGrowth(run.report, item, ours.name, growthOf([&] {
                                 downloadFiles(run.connection, table, entriesAfter(before), targetDir, ask, nullptr);
                             }), memoryGoalMib);
            removeFilesIn(targetDir);
            dropAdded();
        }
        // Done for each size, so the sources of only one batch take up disk space at a time.
        QDir(sourceDir).removeRecursively();
    }
    QDir(targetDir).removeRecursively();
}

}
