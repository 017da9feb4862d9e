// dossava-texto: the text of one attached file, read in a process of its
// own. Started for one file, it reads the file on its standard input; as
// the indexer starts it, once, with `--servicio`, it forks such a process
// for each file the indexer sends (extract/ExtractorService;
// common/TextExtraction.h says how they talk). The process reading a file
// shuts itself in (extract/Sandbox) before it reads a byte, so a file
// crafted against a parser costs that file's text and nothing else.
#include "common/TextExtraction.h"
#include "extract/ExtractorService.h"
#include "extract/Ocr.h"
#include "extract/Sandbox.h"
#include "extract/TextExtraction.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstring>
#include <new>
#include <unistd.h>

namespace {

// A backstop behind the indexer's own time limits (a minute, half an hour
// with OCR): CPU seconds, which a process cannot hide from.
constexpr int cpuSeconds = 120;
constexpr int ocrCpuSeconds = 1800;

bool writeAll(int fd, const char* bytes, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes += written;
        size -= written;
    }
    return true;
}

// The whole of standard input, or nothing when it is larger than the limit.
std::optional<QByteArray> readInput()
{
    QByteArray bytes;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        if (bytes.size() + got > TextExtraction::maxInputBytes)
            return std::nullopt;
        bytes.append(buffer, got);
    }
    return bytes;
}

// Ends the process without running exit handlers: a sanitizer's leak check
// at exit would have to trace the process, which the sandbox refuses.
[[noreturn]] void finish(int status, const QByteArray& output = {})
{
    writeAll(STDOUT_FILENO, output.constData(), output.size());
    _exit(status);
}

int statusOf(ExtractedText::Kind kind)
{
    switch (kind) {
    case ExtractedText::Kind::Text:
        return TextExtraction::Text;
    case ExtractedText::Kind::NoText:
        return TextExtraction::NoText;
    case ExtractedText::Kind::NeedsOcr:
        return TextExtraction::NeedsOcr;
    case ExtractedText::Kind::Unreadable:
        break;
    }
    return TextExtraction::Unreadable;
}

void ignoreQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

// The file on standard input, its text to standard output.
[[noreturn]] void extractFile(const QString& fileName, bool ocr)
{
    // Before the sandbox shuts the process in: afterwards the libraries'
    // files could no longer be mapped as code.
    if (ocr)
        Ocr::loadLibraries();
    const Sandbox::Report sandbox =
        Sandbox::enter({TextExtraction::addressSpaceBytes, ocr ? ocrCpuSeconds : cpuSeconds});
    if (!sandbox.seccomp)
        finish(TextExtraction::NoSandbox);
    // The libraries' warnings about damaged files concern nobody here.
    qInstallMessageHandler(ignoreQtMessage);
    try {
        const std::optional<QByteArray> input = readInput();
        if (!input)
            finish(TextExtraction::TooLarge);
        const ExtractedText extracted = extractText(*input, fileName, ocr);
        if (extracted.kind == ExtractedText::Kind::Text)
            finish(TextExtraction::Text, tidiedText(extracted.text));
        finish(statusOf(extracted.kind), extracted.text.toUtf8());
    } catch (const std::bad_alloc&) {
        finish(TextExtraction::OutOfMemory);
    }
}

}

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], TextExtraction::serviceOption) == 0)
        return ExtractorService::serve(&extractFile);
    QString fileName;
    bool ocr = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], TextExtraction::ocrOption) == 0)
            ocr = true;
        else if (std::strcmp(argv[i], TextExtraction::nameOption) == 0 && i + 1 < argc)
            fileName = QString::fromUtf8(argv[++i]);
        else
            finish(TextExtraction::BadArguments);
    }
    extractFile(fileName, ocr);
}
