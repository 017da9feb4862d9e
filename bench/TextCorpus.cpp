/*
 * Generates pseudo-random Spanish prose and turns it into database rows, a PDF or a page image.
 * All of it comes from proseFor(), whose generator is seeded with the entry number, so the same
 * number and size give the same text again. fillTexts() sends that prose to the server in batches
 * and indexes it at the end, while officePdf() and scannedPage() paint it, which needs a running
 * QGuiApplication for the fonts.
 */
#include "bench/TextCorpus.h"

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <array>
#include <random>

namespace bench {

// Neither word is in the vocabulary below, and that must stay so: proseFor() alone decides where
// the first appears.
const char* const presentWord = "arrendamiento";
const char* const absentWord = "xilofonista";

namespace {

// Words of leases, invoices and minutes; Zipf-like by repetition of the first ones.
constexpr std::array<const char*, 64> vocabulary = {
    "de", "la", "el", "en", "y", "que", "los", "del", "las", "por", "con", "una", "para", "se", "al", "su",
    "contrato", "factura", "importe", "cliente", "fecha", "pago", "servicio", "obra", "proyecto", "acta",
    "reunión", "acuerdo", "propiedad", "inmueble", "calle", "número", "garaje", "caldera", "mantenimiento",
    "revisión", "presupuesto", "técnico", "expediente", "licencia", "ayuntamiento", "notificación", "plazo",
    "días", "euros", "impuesto", "transferencia", "cuenta", "banco", "recibo", "firma", "partes", "cláusula",
    "anexo", "documento", "registro", "entrega", "material", "instalación", "eléctrica", "fontanería",
    "vivienda", "local", "comunidad",
};

constexpr int textBytes = 4096;
// At 4 KiB a text, one statement carries about 400 KiB before escaping, which the server's packet
// limit must allow.
constexpr int rowsPerInsert = 100;

// Twice the size plus one is the most the escape can need: every byte escaped, and a closing zero.
// The connection is passed because escaping depends on its character set.
QByteArray quoted(MYSQL* mysql, const QByteArray& text)
{
    QByteArray out(text.size() * 2 + 1, Qt::Uninitialized);
    out.truncate(qsizetype(mysql_real_escape_string(mysql, out.data(), text.constData(), (unsigned long)text.size())));
    return '\'' + out + '\'';
}

}

QByteArray proseFor(qint64 entry, int bytes)
{
    std::mt19937_64 random(std::uint64_t(entry) * 2654435761u + 7);
    // Rank 0 comes up 8% of the time and each next rank 0.92 times as often. About one draw in 200
    // reaches 64 or more and wraps round to the start. The standard leaves the distribution's
    // algorithm open, so another C++ library may give other text.
    std::geometric_distribution<int> rank(0.08);
    QByteArray text;
    text.reserve(bytes + 32);
    int sentence = 0;
    while (text.size() < bytes) {
        const char* word = vocabulary[size_t(rank(random)) % vocabulary.size()];
        // For 4096 bytes the window is sizes 2049 to 2063. A word and its separator take at most
        // 15 bytes, so no text can step over it; a longer vocabulary word would break that.
        // Starting at exactly 2049, the word can go in twice.
        if (entry % 10 == 0 && text.size() > bytes / 2 && text.size() < bytes / 2 + 16)
            word = presentWord;
        text += word;
        text += ++sentence % 14 == 0 ? ". " : " ";
    }
    return text;
}

void fillTexts(MYSQL* mysql, qint64 entries)
{
    for (qint64 first = 1; first <= entries; first += rowsPerInsert) {
        QByteArray sql = "INSERT INTO documentos_texto (codigo, estado, texto) VALUES ";
        // The second condition cuts the last batch short: 250 entries go as 100, 100 and 50.
        for (qint64 entry = first; entry < first + rowsPerInsert && entry <= entries; ++entry) {
            if (entry > first)
                sql += ", ";
            sql += "(" + QByteArray::number(entry) + ", 'indexado', " + quoted(mysql, proseFor(entry, textBytes)) + ")";
        }
        // Lets the texts be written again over existing rows instead of failing on a duplicate
        // codigo.
        sql += " ON DUPLICATE KEY UPDATE estado = VALUES(estado), texto = VALUES(texto)";
        rawExecute(mysql, sql);
    }
    // InnoDB reads this setting when it builds an index, so it has to come before the ALTER, on
    // the same connection.
    rawExecute(mysql, "SET SESSION innodb_ft_enable_stopword = OFF");
    rawExecute(mysql, "ALTER TABLE documentos_texto ADD FULLTEXT KEY texto (texto)");
}

QByteArray officePdf(int seed, int pages)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    writer.setTitle(QStringLiteral("Documento %1").arg(seed));
    QPainter painter(&writer);
    const QRect page(120, 120, 1000, 1500);
    for (int number = 0; number < pages; ++number) {
        // The writer starts with a page open; calling this for the first one too would leave a
        // blank sheet.
        if (number > 0)
            writer.newPage();
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 14, QFont::Bold));
        painter.drawText(page.topLeft() + QPoint(0, 30), QStringLiteral("Expediente %1, hoja %2").arg(seed).arg(number + 1));
        painter.setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
        // Page 2 of seed 3 uses entry 302. Past 100 pages, a document would repeat the prose of
        // the next seed.
        painter.drawText(page.adjusted(0, 80, 0, -400), Qt::TextWordWrap,
                         QString::fromUtf8(proseFor(seed * 100 + number, 2400)));
        // A small table, as invoices have.
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 3; ++column) {
                const QRect cell(page.left() + column * 330, page.bottom() - 380 + row * 50, 330, 50);
                painter.drawRect(cell);
                // Indexes 16 to 63 skip the sixteen function words at the front. With seed 0, row
                // 1 and column 2 give index 21 and the text "pago 19".
                painter.drawText(cell.adjusted(8, 0, 0, 0), Qt::AlignVCenter,
                                 QStringLiteral("%1 %2").arg(vocabulary[size_t(16 + (row * 3 + column + seed) % 48)]).arg(row * 17 + column));
            }
    }
    // Ending the painter completes the PDF, so it must precede the return of `bytes`.
    painter.end();
    return bytes;
}

QByteArray scannedPage()
{
    QImage page(2480, 3508, QImage::Format_Grayscale8);
    // 300 dpi in dots per metre (300 / 0.0254), stored in the PNG for readers that need the page's
    // real size.
    page.setDotsPerMeterX(11811);
    page.setDotsPerMeterY(11811);
    // A new QImage holds undefined pixels until filled.
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.setPen(Qt::black);
    QFont font(QStringLiteral("DejaVu Serif"));
    // In pixels, so the screen's resolution has no say: 46 at 300 dpi is about 11 points.
    font.setPixelSize(46);
    painter.setFont(font);
    painter.drawText(QRect(240, 240, 2000, 3000), Qt::TextWordWrap, QString::fromUtf8(proseFor(7, 3000)));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    page.save(&buffer, "PNG");
    return bytes;
}

}
