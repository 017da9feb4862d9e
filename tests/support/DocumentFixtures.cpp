/*
 * Builds documents in memory and returns their bytes, so tests need no sample files on disk. The
 * PDFs share one drawing helper and differ in whether they draw text or a picture of it; the PNG
 * uses the same picture. The two office formats wrap the caller's XML and pass it to the ZIP
 * writer. A failure while writing an archive ends the test program through qFatal.
 */
#include "DocumentFixtures.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <functional>

namespace {

// Draws one line of black text on white, centred vertically and 40 pixels from the left edge. The
// text is not wrapped, so what does not fit in the 1600 pixel width is lost.
QImage pictureOf(const QString& text)
{
    QImage image(1600, 200, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 40));
    painter.drawText(image.rect().adjusted(40, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    return image;
}

// An A4 PDF at 300 dpi, its pages drawn by `draw`.
QByteArray pdfDrawnBy(const std::function<void(QPdfWriter&, QPainter&)>& draw)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    QPainter painter(&writer);
    draw(writer, painter);
    // Ending the painter completes the PDF in the buffer; the bytes read before this would be an
    // unfinished document.
    painter.end();
    return bytes;
}

}

namespace DocumentFixtures {

QByteArray pdf(const QStringList& pages)
{
    return pdfDrawnBy([&pages](QPdfWriter& writer, QPainter& painter) {
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12));
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // The writer starts with its first page already open, so a new page is asked for from
            // the second text on. An empty list therefore still gives one blank page.
            if (i > 0)
                writer.newPage();
            painter.drawText(QRect(200, 200, 2000, 3000), Qt::TextWordWrap, pages[i]);
        }
    });
}

QByteArray scannedPdf(const QString& text)
{
    return pdfDrawnBy([&text](QPdfWriter&, QPainter& painter) { painter.drawImage(QPoint(100, 300), pictureOf(text)); });
}

QByteArray png(const QString& text)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A buffer has no file name whose suffix could tell the format, so it is named here.
    pictureOf(text).save(&buffer, "PNG");
    return bytes;
}

QByteArray zip(const QList<QPair<QString, QByteArray>>& files)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QuaZip archive(&buffer);
    if (!archive.open(QuaZip::mdCreate))
        qFatal("cannot make a zip archive");
    for (const auto& [name, content] : files) {
        QuaZipFile file(&archive);
        if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(name)) || file.write(content) != content.size())
            qFatal("cannot add %s to a zip archive", qPrintable(name));
        file.close();
    }
    // Closing writes the archive's central directory, without which the bytes are not a readable
    // ZIP file; it must come before the return.
    archive.close();
    return bytes;
}

QByteArray odt(const QByteArray& bodyXml)
{
    // The body goes in unescaped and must be well-formed XML. The office and text prefixes are
    // declared here; another prefix has to be declared by the body itself.
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
        "<office:body><office:text>" + bodyXml + "</office:text></office:body></office:document-content>";
    return zip({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                {QStringLiteral("content.xml"), content}});
}

QByteArray docx(const QByteArray& bodyXml)
{
    const QByteArray document =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        bodyXml + "</w:body></w:document>";
    return zip({{QStringLiteral("[Content_Types].xml"),
                 "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
                {QStringLiteral("word/document.xml"), document}});
}

}
