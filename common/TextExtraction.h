#pragma once

#include <QtGlobal>

// How the indexer and the text extractor (`dossava-texto`) talk. Started
// for one file, the extractor reads it on its standard input, named by
// `--nombre NAME` (the file name of the stored path, which tells plain text
// and HTML apart from the rest), with `--ocr` when images and PDFs without
// text are to be read; it writes UTF-8 to its standard output and says by
// its exit status what that output is.
//
// Loading its libraries (Qt, ICU, Poppler) takes longer than reading a small
// PDF, so the indexer starts it once with `--servicio`, the socket of a
// SOCK_SEQPACKET pair as its standard input (common/SocketRecords). For each
// `Request` the service forks a process that puts the file and the text's
// pipe on its standard input and output and then does what a start for one
// file does, exit status included; the service answers `Started` with that
// process's pidfd, through which the indexer kills it, and `Exited` or
// `Killed` once it has reaped it. It ends when the socket closes, and its
// processes with it.
namespace TextExtraction {

inline constexpr char programName[] = "dossava-texto";
inline constexpr char nameOption[] = "--nombre";
inline constexpr char ocrOption[] = "--ocr";
inline constexpr char serviceOption[] = "--servicio";

// A request, followed in the same record by the file name's UTF-8 bytes, and
// carrying two descriptors: the file (read-only) and the pipe the text goes to.
struct Request {
    quint32 id = 0;
    quint32 ocr = 0;
};
// The longest file name a request carries, in bytes.
inline constexpr qsizetype maxNameBytes = 4096;

// The service's answers to a request, by its id.
struct Reply {
    enum Kind : quint32 {
        // Carries the pidfd of the process reading the file.
        Started = 1,
        // No process could be started; `value` is the errno.
        NotStarted = 2,
        // The process ended by itself; `value` is its exit status.
        Exited = 3,
        // A signal ended it; `value` is the signal.
        Killed = 4,
    };
    quint32 id = 0;
    Kind kind = NotStarted;
    qint32 value = 0;
};

enum ExitStatus : int {
    // The output is the file's text.
    Text = 0,
    // The file's type holds no text; the output names the type.
    NoText = 10,
    // An image, or a PDF without a text layer: only OCR would read it. The
    // output names the type.
    NeedsOcr = 11,
    // The parser refused the file (damaged, encrypted); the output says why.
    Unreadable = 12,
    // Larger than the extractor reads.
    TooLarge = 13,
    // The memory limit was reached.
    OutOfMemory = 14,
    // The process could not shut itself in (no seccomp): it read nothing.
    NoSandbox = 20,
    // The command line was not one the indexer writes.
    BadArguments = 21,
};

// The largest file the extractor reads; larger ones have their size said.
inline constexpr qint64 maxInputBytes = 256ll * 1024 * 1024;
// The most text kept of one file, in UTF-8 bytes: plenty for finding it,
// and a bound on what one row of the text table holds.
inline constexpr qint64 maxTextBytes = 4ll * 1024 * 1024;
// The address space the extractor may take: room for the largest input
// and its parser, while a crafted file that asks for more fails on its own.
inline constexpr qint64 addressSpaceBytes = 2048ll * 1024 * 1024;

}
