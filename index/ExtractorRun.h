#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <optional>

// One run of the text extractor (`dossava-texto`, common/TextExtraction.h)
// on one file, in a process of its own at the lowest CPU and I/O priority,
// killed when it outlives its time or writes more than any text, and with
// the thread that started it. Whatever the file does to the extractor, this
// returns what to store for it.
class ExtractorRun {
public:
    enum class Result { Text, NoText, NeedsOcr, Failed };

    struct Outcome {
        Result result = Result::Failed;
        // The text (UTF-8) for Text; for the others, what the file is or
        // why it has no text.
        QByteArray text;
        QString detail;
    };

    struct Options {
        QString program;
        bool ocr = false;
        int timeLimitSeconds = 60;
    };

    // The extractor next to the running program, with the time a file may
    // take: a minute, or half an hour with OCR, which takes seconds a page
    // and reads up to 50 pages of a file.
    static Options besideApplication(bool ocr);

    // Reads the file at `inputPath`, stored as `fileName`. Nothing when
    // `stop` was set meanwhile (the extractor is then killed).
    static std::optional<Outcome> run(const Options& options, const QString& inputPath, const QString& fileName,
                                      const std::atomic<bool>& stop);
};
