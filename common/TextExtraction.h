#pragma once

#include <QtGlobal>

// How the indexer and the text extractor (`dossava-texto`) talk. The
// indexer starts the extractor once per file with the file as its standard
// input and `--nombre NAME` (the file name of the stored path, which tells
// plain text and HTML apart from the rest), `--ocr` when images and PDFs
// without text are to be read; the extractor writes UTF-8 to its standard
// output and says by its exit status what that output is.
namespace TextExtraction {

inline constexpr char programName[] = "dossava-texto";
inline constexpr char nameOption[] = "--nombre";
inline constexpr char ocrOption[] = "--ocr";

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
