#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

// Runs of the text extractor (`dossava-texto`, common/TextExtraction.h),
// each file in a process of its own, killed when it outlives its time or
// writes more than any text. Those processes are forked by one service,
// started at the first run, which has loaded the extractor's libraries
// once: it runs at the lowest CPU and I/O priority, and dies with the
// thread that started it or with this object, its processes with it.
// Whatever a file does to the process reading it, or to the service, a run
// returns what to store for the file. One object serves one thread.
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

    explicit ExtractorRun(Options options);
    ~ExtractorRun();
    ExtractorRun(const ExtractorRun&) = delete;
    ExtractorRun& operator=(const ExtractorRun&) = delete;

    const Options& options() const { return options_; }

    // Reads the file at `inputPath`, stored as `fileName`. Nothing when
    // `stop` was set meanwhile (the process reading it is then killed).
    std::optional<Outcome> run(const QString& inputPath, const QString& fileName, const std::atomic<bool>& stop);

private:
    class Service;

    // Nothing once sent, else why it could not be.
    std::optional<Outcome> send(const QByteArray& request, int input, int textEnd);
    std::optional<Outcome> follow(quint32 id, int output, const std::atomic<bool>& stop);

    Options options_;
    std::unique_ptr<Service> service_;
    quint32 lastRequest_ = 0;
};
