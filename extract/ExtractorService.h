#pragma once

#include <QString>

// The extractor started once for many files (`--servicio`,
// common/TextExtraction.h): it has loaded its libraries when it forks the
// process that reads a file, so no file pays for loading them. It reads no
// file's bytes itself and runs no thread, so that each fork is a copy of a
// quiet, single-threaded process.
namespace ExtractorService {

// What the forked process does with the file on its standard input and the
// text's pipe on its standard output: what the program does when started
// for one file. It ends the process (`_exit`) and never returns.
using Extraction = void (*)(const QString& fileName, bool ocr);

// Serves the requests that come on the socket at standard input until it
// closes; returns the program's exit status (1 after a request it could not
// make sense of, which only a broken indexer sends).
int serve(Extraction extraction);

}
