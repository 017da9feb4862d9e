// Item 41: "Exportar lista…" of every entry of the 1,000,000-entry catalogue,
// against the bare keyset scan a program would write for the same CSV: one
// prepared statement reading 500 rows at a time after the last key read,
// each row formatted as the file wants it (common/CsvText, the date as the
// date box shows it) and written through a buffered file, on disk at the
// end. The two files must come out the same, byte for byte; the export must
// also stay within 32 MiB of the memory before it.
#include "bench/KeysetReads.h"
#include "bench/Measurements.h"

#include "common/CsvText.h"
#include "ui/ExportingList.h"
#include "ui/ShownDateTime.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <unistd.h>

namespace bench {

namespace {

constexpr int exportWindowRows = 500;
constexpr double exportMemoryGoalMib = 32;

// The columns of a KeysetReads row: codigo, name, path, date, remarks.
constexpr size_t keysetColumns = 5;

// "2024-01-01 08:00:00" by its fixed places: QDateTime::fromString with a
// format costs some 20 µs a call, which would make the reference the slow one.
QDateTime serverDateTime(const std::string& text)
{
    const auto number = [&text](size_t at, size_t digits) { return std::stoi(text.substr(at, digits)); };
    return {QDate(number(0, 4), number(5, 2), number(8, 2)), QTime(number(11, 2), number(14, 2), number(17, 2))};
}

void exportBare(MYSQL* raw, const QString& target)
{
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write %1").arg(target));
    const ShownDateTime dates{QLocale()};
    file.write(CsvText::byteOrderMark() + CsvText::row({QStringLiteral("Nombre"), QStringLiteral("Fecha"),
                                                         QStringLiteral("Observación"), QStringLiteral("Fichero")}));
    KeysetReads keyset(raw, exportWindowRows);
    for (std::vector<std::string> rows = keyset.first(); !rows.empty();) {
        for (size_t at = 0; at < rows.size(); at += keysetColumns) {
            const std::string& date = rows[at + 3];
            const QString shownDate = date.empty() ? QString() : dates.text(serverDateTime(date));
            file.write(CsvText::row({QString::fromStdString(rows[at + 1]), shownDate,
                                     QString::fromStdString(rows[at + 4]), QString::fromStdString(rows[at + 2])}));
        }
        rows = keyset.after(std::stoull(rows[rows.size() - keysetColumns]));
    }
    if (!file.flush() || ::fsync(file.handle()) != 0)
        fail(QStringLiteral("cannot write %1").arg(target));
}

void exportOurs(DbConnection& connection, DocumentTable& table, const QString& target)
{
    const BatchOutcome outcome = exportList(connection, table, EntriesWhere{}, 1000000, target, nullptr);
    if (outcome.end != BatchOutcome::End::Finished)
        fail(QStringLiteral("exportList: %1").arg(outcome.failure));
}

bool sameBytes(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) || first.size() != second.size())
        return false;
    for (qint64 at = 0; at < first.size(); at += 1 << 20)
        if (first.read(1 << 20) != second.read(1 << 20))
            return false;
    return true;
}

}

void measureExportList(const Environment& env, DbConnection& connection, DocumentTable& table, MYSQL* raw,
                       int reps, Report& report)
{
    const QString ours = QDir(env.workDir).filePath(QStringLiteral("export-list.csv"));
    const QString bare = QDir(env.workDir).filePath(QStringLiteral("export-bare.csv"));
    say(QStringLiteral("exporting the list of 1,000,000 entries, both files compared"));
    exportOurs(connection, table, ours);
    exportBare(raw, bare);
    if (!sameBytes(ours, bare))
        fail(QStringLiteral("exportList and the bare scan wrote different files: %1, %2").arg(ours, bare));
    const double fileMib = double(QFile(ours).size()) / mib;
    QFile::remove(ours);
    QFile::remove(bare);

    Contender exporting{QStringLiteral("exportList() on a worker"), [&] {
                            const Stopwatch watch;
                            exportOurs(connection, table, ours);
                            const Sample sample = watch.stop();
                            QFile::remove(ours);
                            return sample;
                        }};
    Contender scan{QStringLiteral("bare keyset scan writing the same CSV"), [&] {
                       const Stopwatch watch;
                       exportBare(raw, bare);
                       const Sample sample = watch.stop();
                       QFile::remove(bare);
                       return sample;
                   }};
    alternate({&exporting, &scan}, reps, QStringLiteral("exporting"));
    const QString item =
        itemLabel(41, QStringLiteral("Exportar lista, 1,000,000 entries (%1 MiB of CSV)").arg(fileMib, 0, 'f', 0));
    report.time(item, exporting, &scan, 1.5, true);
    report.time(item, scan, nullptr, std::nullopt);
    reportGrowth(report, item, exporting.name, growthOf([&] { exportOurs(connection, table, ours); }),
                 exportMemoryGoalMib);
    QFile::remove(ours);
}

}
