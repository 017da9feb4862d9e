// Item 21: the text of 200 PDFs, each read by a process of its own:
// dossava-texto as the indexer runs it (a sandboxed process per file,
// forked by a service started once for the run, whose start is timed in
// every repetition) against Poppler's own pdftotext started for each file,
// both writing to a pipe; and, for the record, how long OCR takes over a
// scanned page, the service's start included.
#include "bench/TextMeasurements.h"

#include "index/ExtractorRun.h"

#include <QDir>

namespace bench {

namespace {

// Times the text extraction of a folder of PDFs, one process per file, through ExtractorRun and
// through pdftotext, and the OCR of one scanned page beside them. pdfsIn fixes the list once, so
// both extractors read the same files in the same order. measureExtraction wraps each way in a
// contender, alternates them and reports the times. A file that yields no text ends the
// measurement, because a skipped one would make its contender look faster.
QStringList pdfsIn(const QString& folder)
{
    QStringList paths;
    // entryList gives bare names, so the folder is put back in front of each. The filter also
    // leaves out the scanned PNG, which lies in the same folder.
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name))
        paths << QDir(folder).filePath(name);
    if (paths.isEmpty())
        fail(QStringLiteral("no PDF in %1").arg(folder));
    return paths;
}

}

void measureExtraction(const TextEnvironment& text, int reps, Report& report)
{
    const QStringList pdfs = pdfsIn(text.pdfFolder);
    qint64 characters = 0;
    Contender ours{QStringLiteral("dossava-texto, a sandboxed process per file, forked from one started per run"),
                   [&pdfs, &text, &characters] {
                       const std::atomic<bool> stop{false};
                       characters = 0;
                       const Stopwatch watch;
                       {
                           // Started and ended inside the figure.
                           ExtractorRun extractor({text.extractor, false, 60});
                           for (const QString& pdf : pdfs) {
                               const auto outcome = extractor.run(pdf, QFileInfo(pdf).fileName(), stop);
                               if (!outcome || outcome->result != ExtractorRun::Result::Text)
                                   fail(QStringLiteral("no text from %1: %2")
                                            .arg(pdf, outcome ? outcome->detail : QString()));
                               characters += outcome->text.size();
                           }
                       }
                       return watch.stop();
                   }};
    Contender poppler{QStringLiteral("pdftotext, a process per file"), [&pdfs] {
                          const Stopwatch watch;
                          double childCpu = 0;
                          for (const QString& pdf : pdfs) {
                              const ChildResult child = runChild({QStringLiteral("/usr/bin/pdftotext"), pdf, QStringLiteral("-")});
                              if (child.exitCode != 0)
                                  fail(QStringLiteral("pdftotext failed on %1").arg(pdf));
                              childCpu += child.cpuSeconds;
                          }
                          Sample sample = watch.stop();
                          sample.cpu = childCpu;
                          return sample;
                      }};
    // OCR has no reference here: how long a page takes is what it says.
    const QString page = QDir(text.pdfFolder).filePath(QStringLiteral("pagina-escaneada.png"));
    Contender ocr{QStringLiteral("dossava-texto --ocr, one A4 page scanned at 300 dpi"), [&page, &text] {
                      const std::atomic<bool> stop{false};
                      const Stopwatch watch;
                      {
                          ExtractorRun extractor({text.extractor, true, 1800});
                          const auto outcome = extractor.run(page, QStringLiteral("pagina.png"), stop);
                          if (!outcome || outcome->result != ExtractorRun::Result::Text)
                              fail(QStringLiteral("OCR read nothing: %1").arg(outcome ? outcome->detail : QString()));
                      }
                      return watch.stop();
                  }};
    alternate({&ours, &poppler, &ocr}, reps, QStringLiteral("extraction"), true);
    say(QStringLiteral("extraction: %1 PDFs, %2 bytes of text").arg(pdfs.size()).arg(characters));
    const QString item = itemLabel(21, QStringLiteral("Text of %1 PDFs, process start included").arg(pdfs.size()));
    report.time(item, ours, &poppler, 1.2);
    report.time(item, poppler, nullptr, std::nullopt);
    report.time(itemLabel(21, QStringLiteral("OCR (Tesseract, Spanish and English)")), ocr, nullptr, std::nullopt);
}

}
