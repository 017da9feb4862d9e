#pragma once

#include <QString>

// What the extractor says about a file it found no text in, or could not
// read: the indexer stores it beside the entry, and `dossava --indexar`
// shows it. Each text is worded once, here.
namespace ExtractTexts {

QString pdf();
QString openDocument();
QString officeDocument();
QString zipArchive();
QString oldOfficeDocument();
QString image(const QString& format);
QString binaryFile();
QString unknownType();

QString pdfWithoutText();
QString encryptedPdf();
QString damagedPdf();
QString damagedZip();
QString encryptedZip();
QString unreadableImage();
QString ocrUnavailable();

}
