#pragma once

#include "bench/Measuring.h"
#include "bench/Options.h"
#include "bench/Support.h"

// The items of the text search (20 to 23), which dossava_bench_text runs:
// it links the indexer and writes PDFs, which dossava_bench does not.
namespace bench {

// Where the text items' catalogues and files are; bench/run exports these.
struct TextEnvironment {
    QString searchDatabase;  // 100,000 entries, 4 KiB of indexed text each
    QString onDatabase;      // an empty catalogue with the text table
    QString offDatabase;     // an empty catalogue without it
    QString indexerDatabase; // entries whose PDFs wait to be read
    QString pdfFolder;       // the PDFs item 21 reads
    QString extractor;       // dossava-texto
};

TextEnvironment textEnvironment();

// 20: a word found, and none, in the files' text by Buscar and Filtrar, against a bare MATCH … AGAINST.
void measureContentSearch(const Environment& env, const TextEnvironment& text, int reps, Report& report);
// 21: dossava-texto against pdftotext, a process per file, over the PDFs.
void measureExtraction(const TextEnvironment& text, int reps, Report& report);
// 22: storing and replacing a file with the text table (and the window's indexer) and without.
void measureTextStore(const Environment& env, const TextEnvironment& text, const Options& options, Report& report);
// 23: launch, moves and a store while the indexer reads, against the same with it idle.
void measureIndexerLoad(const Environment& env, const TextEnvironment& text, int reps, Report& report);

}
