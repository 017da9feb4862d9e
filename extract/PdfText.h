#pragma once

#include "extract/ExtractedText.h"

#include <QByteArrayView>

class Ocr;

// The text of a PDF, page by page, in reading order (as pdftotext gives it).
// Pages without any text are read by OCR when a reader is given; a PDF with
// no text at all otherwise needs OCR.
ExtractedText pdfText(QByteArrayView bytes, Ocr* ocr);

// The most pages of one PDF read by OCR: at a few seconds a page, a longer
// scan would hold the indexer up for many minutes.
inline constexpr int maxOcrPages = 50;
