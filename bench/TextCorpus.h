#pragma once

#include "bench/Support.h"

#include <QByteArray>
#include <QString>

// What the text-search items search and read: generated Spanish office text,
// the same for every run (fixed seed).
namespace bench {

// Found in every tenth entry's text of the searched catalogue, and in no
// name, remark or path; the absent word is in none.
extern const char* const presentWord;
extern const char* const absentWord;

// About `bytes` of prose for entry `entry`, with presentWord in every tenth entry.
QByteArray proseFor(qint64 entry, int bytes);

// Gives every entry of `mysql`'s `documentos` about 4 KiB of indexed text in
// `documentos_texto`, which must exist without its full-text index; then
// makes that index, as scripts/texto.sql does.
void fillTexts(MYSQL* mysql, qint64 entries);

// A PDF of `pages` pages of prose and a table, as an office writes them (Qt's PDF writer).
QByteArray officePdf(int seed, int pages);
// An A4 page of prose scanned at 300 dpi, as a PNG: what OCR reads.
QByteArray scannedPage();

}
