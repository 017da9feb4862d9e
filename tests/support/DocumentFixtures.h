#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Small files of each type the extractor reads, made in the test as the
// programs that write them would: a PDF by Qt's PDF writer, archives by
// QuaZip, pictures by QPainter. The PDFs and pictures need a
// QGuiApplication (fonts).
namespace DocumentFixtures {

// A PDF with one page for each text.
QByteArray pdf(const QStringList& pages);
// A PDF whose one page holds `text` as a picture only, as a scanner writes it.
QByteArray scannedPdf(const QString& text);
// A PNG picture of `text`, large enough for OCR.
QByteArray png(const QString& text);

// A ZIP archive of the named files, in order.
QByteArray zip(const QList<QPair<QString, QByteArray>>& files);
// An OpenDocument text whose content.xml body is `bodyXml` (inside office:text).
QByteArray odt(const QByteArray& bodyXml);
// A Word document whose body is `bodyXml` (inside w:body).
QByteArray docx(const QByteArray& bodyXml);

}
