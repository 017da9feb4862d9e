// The items of "También en el contenido" (20 to 23), and the files and texts
// they need; bench/run drives it. Kept apart from dossava_bench: it links
// the indexer, and Qt's PDF writer makes the PDFs.
#include "bench/TextCorpus.h"
#include "bench/TextMeasurements.h"

#include "common/DossavaError.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

using namespace bench;

namespace {

// An unset variable and one set to nothing are treated alike: both end the run with the variable's
// name.
QString variable(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        fail(QStringLiteral("%1 is not set (bench/run sets it)").arg(QLatin1String(name)));
    return value;
}

// Office PDFs of two to six pages, and a scanned page for OCR, in the PDF folder.
int writePdfs(const TextEnvironment& text, int count)
{
    // Creates missing parent folders too. The result is not looked at here, because a folder that
    // could not be made shows up when the first file fails to open.
    QDir().mkpath(text.pdfFolder);
    for (int i = 0; i < count; ++i) {
        // The number is padded to three digits, as in documento-007.pdf, so that sorting by name
        // gives the order of writing up to 999.
        QFile file(QDir(text.pdfFolder).filePath(QStringLiteral("documento-%1.pdf").arg(i, 3, 10, QLatin1Char('0'))));
        // The page count cycles with the number: 0 gives 2 pages, 4 gives 6, and 5 starts again at
        // 2.
        const QByteArray pdf = officePdf(i, 2 + i % 5);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            fail(QStringLiteral("cannot write %1").arg(file.fileName()));
    }
    // The scan is a PNG, so the *.pdf filter of fillPdfEntries passes it over and it never becomes
    // an entry.
    QFile page(QDir(text.pdfFolder).filePath(QStringLiteral("pagina-escaneada.png")));
    const QByteArray png = scannedPage();
    if (!page.open(QIODevice::WriteOnly) || page.write(png) != png.size())
        fail(QStringLiteral("cannot write %1").arg(page.fileName()));
    return 0;
}

// `entries` entries whose files are the PDFs of the folder, in turn.
int fillPdfEntries(const Environment& env, const TextEnvironment& text, int entries)
{
    MysqlHandle raw = connectRaw(env, text.indexerDatabase);
    // Sorted by name, so that a given entry number gets the same PDF on each run over the same
    // folder.
    const QStringList names = QDir(text.pdfFolder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
    // An empty list has to stop here: the remainder taken below would divide by zero.
    if (names.isEmpty())
        fail(QStringLiteral("no PDF in %1").arg(text.pdfFolder));
    for (int entry = 0; entry < entries; ++entry) {
        // Wraps round when there are more entries than PDFs: with 3 PDFs, entry 4 takes the one at
        // index 1.
        const QString name = names[entry % names.size()];
        QFile file(QDir(text.pdfFolder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1").arg(file.fileName()));
        const QByteArray bytes = file.readAll();
        // The file travels as a hexadecimal literal, which needs no escaping but takes two
        // characters a byte, so the server's packet limit must allow for twice the file's size.
        // The four backslashes are two in the SQL text and one in the stored path.
        rawExecute(raw.get(), "INSERT INTO documentos (ficherodescripcion, ficherorutafisica, ficherocontenido, "
                              "fechaalta) VALUES ('Documento " + QByteArray::number(entry) + "', 'D:\\\\Archivo\\\\" +
                                  name.toUtf8() + "', X'" + bytes.toHex() + "', NOW())");
    }
    return 0;
}

// Items run in number order and add to one report, whose exit status becomes that of the process.
int measure(const Environment& env, const TextEnvironment& text, const Options& options)
{
    Report report;
    if (options.wants(20))
        measureContentSearch(env, text, options.reps, report);
    if (options.wants(21))
        measureExtraction(text, options.reps, report);
    if (options.wants(22))
        measureTextStore(env, text, options, report);
    if (options.wants(23))
        measureIndexerLoad(env, text, options.reps, report);
    report.print();
    return report.exitStatus();
}

}

namespace bench {

// Reads the six variables together, so each must be set whatever the mode, even for one that uses
// only the PDF folder.
TextEnvironment textEnvironment()
{
    TextEnvironment text;
    text.searchDatabase = variable("DOSSAVA_BENCH_TEXT_SEARCH_DB");
    text.onDatabase = variable("DOSSAVA_BENCH_TEXT_ON_DB");
    text.offDatabase = variable("DOSSAVA_BENCH_TEXT_OFF_DB");
    text.indexerDatabase = variable("DOSSAVA_BENCH_TEXT_INDEXER_DB");
    text.pdfFolder = variable("DOSSAVA_BENCH_TEXT_PDFS");
    text.extractor = variable("DOSSAVA_BENCH_TEXT_EXTRACTOR");
    return text;
}

}

int main(int argc, char* argv[])
{
    // QPdfWriter lays its text out with the font database: no window, but Qt Gui.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen while this object is constructed, so the variable has to be set
    // before it.
    QGuiApplication application(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    try {
        const TextEnvironment text = textEnvironment();
        // Handled before environment() is called, so writing the PDFs does not depend on the
        // server's settings.
        if (options.mode == QLatin1String("pdfs"))
            return writePdfs(text, options.entries);
        const Environment env = environment();
        if (options.mode == QLatin1String("fill-texts")) {
            // The texts go to the search database, while fill-pdfs fills the indexer's.
            MysqlHandle raw = connectRaw(env, text.searchDatabase);
            fillTexts(raw.get(), options.entries);
            return 0;
        }
        if (options.mode == QLatin1String("fill-pdfs"))
            return fillPdfEntries(env, text, options.entries);
        if (options.mode == QLatin1String("run"))
            return measure(env, text, options);
    } catch (const DossavaError& error) {
        fail(error.userMessage());
    }
    fail(QStringLiteral("usage: dossava_bench_text pdfs|fill-texts|fill-pdfs|run [--entries N] [--reps N] "
                        "[--post-mib M] [--items NAMES]"));
}
