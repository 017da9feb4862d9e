#include "index/ExtractorRun.h"

#include "common/TextExtraction.h"
#include "index/IndexTexts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How often a running extractor is looked at, for its output, its time
// and a stop.
constexpr int pollMs = 50;
// More than any text the extractor writes, with room for its last line.
constexpr qint64 outputLimit = TextExtraction::maxTextBytes + 64 * 1024;

// The child's last steps before it runs the extractor, between fork and
// exec: only async-signal-safe calls.
void lowerAndTie()
{
    setpriority(PRIO_PROCESS, 0, 19);
    // Idle I/O class (3 << 13): the disk serves it when nobody else waits.
    syscall(SYS_ioprio_set, 1, 0, 3 << 13);
    // Killed with the thread that started it, should this program end
    // first. The extractor closes any descriptor it inherits itself.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

ExtractorRun::Outcome failed(const QString& detail)
{
    return {ExtractorRun::Result::Failed, {}, detail};
}

ExtractorRun::Outcome outcomeOf(int status, const QByteArray& output)
{
    const QString said = QString::fromUtf8(output.left(255));
    switch (status) {
    case TextExtraction::Text:
        return {ExtractorRun::Result::Text, output, {}};
    case TextExtraction::NoText:
        return {ExtractorRun::Result::NoText, {}, said};
    case TextExtraction::NeedsOcr:
        return {ExtractorRun::Result::NeedsOcr, {}, said};
    case TextExtraction::Unreadable:
        return failed(said);
    case TextExtraction::TooLarge:
        return {ExtractorRun::Result::NoText, {}, IndexTexts::fileTooLarge(TextExtraction::maxInputBytes + 1)};
    case TextExtraction::OutOfMemory:
        return failed(IndexTexts::extractorOutOfMemory());
    case TextExtraction::NoSandbox:
        return failed(IndexTexts::extractorWithoutSandbox());
    default:
        break;
    }
    return failed(IndexTexts::extractorCrashed());
}

}

ExtractorRun::Options ExtractorRun::besideApplication(bool ocr)
{
    Options options;
    options.program = QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(TextExtraction::programName);
    options.ocr = ocr;
    options.timeLimitSeconds = ocr ? 1800 : 60;
    return options;
}

std::optional<ExtractorRun::Outcome> ExtractorRun::run(const Options& options, const QString& inputPath,
                                                       const QString& fileName, const std::atomic<bool>& stop)
{
    QProcess process;
    QStringList arguments{QString::fromLatin1(TextExtraction::nameOption), fileName};
    if (options.ocr)
        arguments << QString::fromLatin1(TextExtraction::ocrOption);
    process.setProgram(options.program);
    process.setArguments(arguments);
    process.setStandardInputFile(inputPath);
    process.setStandardErrorFile(QProcess::nullDevice());
    // Tesseract's own threads would only compete with the window.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setChildProcessModifier(&lowerAndTie);
    process.start();
    if (!process.waitForStarted(10000))
        return failed(IndexTexts::extractorMissing(options.program));

    const QDeadlineTimer deadline(std::chrono::seconds(options.timeLimitSeconds));
    QByteArray output;
    bool timedOut = false;
    while (!process.waitForFinished(pollMs) && process.state() != QProcess::NotRunning) {
        output += process.readAllStandardOutput();
        if (stop.load() || output.size() > outputLimit || deadline.hasExpired()) {
            timedOut = deadline.hasExpired();
            process.kill();
            process.waitForFinished(-1);
            if (stop.load())
                return std::nullopt;
            return failed(timedOut ? IndexTexts::extractorTimedOut(options.timeLimitSeconds)
                                   : IndexTexts::extractorCrashed());
        }
    }
    output += process.readAllStandardOutput();
    if (stop.load())
        return std::nullopt;
    if (process.exitStatus() != QProcess::NormalExit || output.size() > outputLimit)
        return failed(IndexTexts::extractorCrashed());
    return outcomeOf(process.exitCode(), output);
}
