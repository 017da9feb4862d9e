#pragma once

#include "extract/ExtractedText.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text of an attached file, from its bytes and the file name it was
// stored under: PDF (Poppler), OpenDocument and Office Open XML (the XML
// inside the archive), HTML, and plain text in UTF-8, UTF-16 or
// Windows-1252. Images, and PDFs without a text layer, are read by OCR
// (Tesseract) only when `ocr` is set. Any other type has no text.
ExtractedText extractText(QByteArrayView bytes, const QString& fileName, bool ocr);

// Text made fit to store and search: line breaks as LF, no control
// characters, each run of blanks one space, composed accents (NFC), and no
// more than TextExtraction::maxTextBytes of UTF-8, cut between characters.
QByteArray tidiedText(const QString& text);
