// The text of each type of file, as the extractor reads it in its own
// process, from fixtures made here as the programs that write them would.
#include "DocumentFixtures.h"

#include "common/TextExtraction.h"
#include "extract/HtmlText.h"
#include "extract/TextExtraction.h"

#include <QtTest>

// Calls the extraction functions directly, without a sandbox or a second process. The main test
// passes the bytes, file name and OCR choice of each row to extractText(), then puts text results
// through tidiedText(), which returns UTF-8, before looking for words. The other tests take single
// steps on their own: resolving a character reference, tidying, cutting at the size limit, and
// reading an archive that unpacks to far more than is kept.
Q_DECLARE_METATYPE(ExtractedText::Kind)

class tst_TextExtraction : public QObject {
    Q_OBJECT

private slots:
    void eachTypeGivesItsWords_data();
    void eachTypeGivesItsWords();
    void characterReferences_data();
    void characterReferences();
    void tidiedText_data();
    void tidiedText();
    void tidiedTextIsCutBetweenCharacters();
    void hugeArchivePartIsReadOnlyInPart();
};

namespace {

// Writes each UTF-16 unit byte by byte, so the result does not depend on the machine's own byte
// order. For "ó", U+00F3, big-endian gives 00 F3 and little-endian F3 00. With mark set, the byte
// order mark comes first.
QByteArray utf16(const QString& text, bool bigEndian, bool mark)
{
    QByteArray bytes = mark ? QByteArray(bigEndian ? "\xFE\xFF" : "\xFF\xFE") : QByteArray();
    for (QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        // The length of 1 is needed: the high byte is zero for Latin letters, and a char pointer
        // without a length would be read as a zero-terminated string.
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1} : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// The text goes into the XML as it is, so it must be UTF-8 and hold no unescaped markup.
QByteArray slide(const char* text)
{
    return QByteArray("<p:sld xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:p><a:t>") +
           text + "</a:t></a:p></p:sld>";
}

// The accented letters make a wrong decoding show. All characters are below U+0100, so in UTF-16
// every second byte is zero.
const QString lease = QStringLiteral("Contrato de arrendamiento del garaje, acción número 5");

}

void tst_TextExtraction::eachTypeGivesItsWords_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ocr");
    QTest::addColumn<ExtractedText::Kind>("kind");
    // Words the text holds; for a file without text, what it says instead.
    QTest::addColumn<QStringList>("present");
    // Words that must not appear, such as markup, deleted text or script.
    QTest::addColumn<QStringList>("absent");
    using Kind = ExtractedText::Kind;

    // "caldera" stands on the second page alone, so the row fails if reading ends after the first.
    QTest::newRow("PDF, both pages in order")
        << "contrato.pdf" << DocumentFixtures::pdf({lease, QStringLiteral("Segunda página: la caldera")}) << false
        << Kind::Text << QStringList{"arrendamiento", "acción", "caldera"} << QStringList{};
    // With an empty name, the type has to come from the bytes.
    QTest::newRow("PDF stored under any name")
        << "" << DocumentFixtures::pdf({lease}) << false << Kind::Text << QStringList{"garaje"} << QStringList{};
    QTest::newRow("scanned PDF without OCR") << "escaneo.pdf" << DocumentFixtures::scannedPdf(lease) << false
                                             << Kind::NeedsOcr << QStringList{"PDF sin capa de texto"} << QStringList{};
    QTest::newRow("scanned PDF with OCR") << "escaneo.pdf" << DocumentFixtures::scannedPdf(lease) << true
                                          << Kind::Text << QStringList{"arrendamiento", "garaje"} << QStringList{};
    // Keeps the first 300 bytes, as a broken download would.
    QTest::newRow("damaged PDF") << "roto.pdf" << DocumentFixtures::pdf({lease}).left(300) << false << Kind::Unreadable
                                 << QStringList{"PDF dañado"} << QStringList{};

    // Three rules at once: text:s becomes a space, giving "del garaje"; a span inside a word adds
    // no break, so "arren" and "damiento" join; and tracked changes are left out.
    QTest::newRow("OpenDocument text")
        << "acta.odt"
        << DocumentFixtures::odt("<text:h>Acta</text:h><text:p>del<text:s/>garaje</text:p>"
                                 "<text:p>arren<text:span>damiento</text:span></text:p>"
                                 "<text:tracked-changes><text:p>borrador</text:p></text:tracked-changes>")
        << false << Kind::Text << QStringList{"Acta", "del garaje", "arrendamiento"} << QStringList{"borrador"};
    // Runs of one paragraph join without a break, while deleted text and field instructions, here
    // "anulado" and "PAGE", are dropped.
    QTest::newRow("Word document")
        << "carta.docx"
        << DocumentFixtures::docx("<w:p><w:r><w:t>Factura de la </w:t></w:r><w:r><w:t>caldera</w:t></w:r></w:p>"
                                  "<w:p><w:r><w:delText>anulado</w:delText><w:instrText>PAGE</w:instrText>"
                                  "<w:t>pagada</w:t></w:r></w:p>")
        << false << Kind::Text << QStringList{"Factura de la caldera", "pagada"} << QStringList{"anulado", "PAGE"};
    // The cell's 0 is an index into the shared strings, not a value to show. "Garaje" is expected
    // although no cell refers to it, so the words come from the string table itself.
    QTest::newRow("Excel workbook")
        << "cuentas.xlsx"
        << DocumentFixtures::zip({{"[Content_Types].xml", "<Types/>"},
                                  {"xl/sharedStrings.xml", "<sst><si><t>Alquiler</t></si><si><t>Garaje</t></si></sst>"},
                                  {"xl/worksheets/sheet1.xml", "<worksheet><c t=\"s\"><v>0</v></c></worksheet>"}})
        << false << Kind::Text << QStringList{"Alquiler", "Garaje"} << QStringList{"0"};
    // slide10 comes first both in the archive and in alphabetical order, so "segunda" before
    // "décima" requires sorting by number. A blank line separates the slides.
    QTest::newRow("PowerPoint slides in their order")
        << "charla.pptx"
        << DocumentFixtures::zip({{"[Content_Types].xml", "<Types/>"},
                                  {"ppt/slides/slide10.xml", slide("décima")},
                                  {"ppt/slides/slide2.xml", slide("segunda")}})
        << false << Kind::Text << QStringList{"segunda\n\ndécima"} << QStringList{};
    QTest::newRow("any other ZIP archive")
        << "fotos.zip" << DocumentFixtures::zip({{"leeme.txt", "hola"}}) << false << Kind::NoText
        << QStringList{"archivo ZIP"} << QStringList{};
    // A ZIP archive keeps its directory at the end, so the first 60 bytes are not enough to open
    // it.
    QTest::newRow("damaged archive") << "acta.odt" << DocumentFixtures::odt("<text:p>x</text:p>").left(60) << false
                                     << Kind::Unreadable << QStringList{"documento comprimido dañado"} << QStringList{};

    QTest::newRow("text in UTF-8") << "nota.txt" << lease.toUtf8() << false << Kind::Text << QStringList{lease}
                                   << QStringList{};
    QTest::newRow("text in UTF-8 with a mark")
        << "nota.txt" << "\xEF\xBB\xBF" + lease.toUtf8() << false << Kind::Text << QStringList{lease} << QStringList{};
    QTest::newRow("text in UTF-16, little-endian mark")
        << "nota.txt" << utf16(lease, false, true) << false << Kind::Text << QStringList{lease} << QStringList{};
    QTest::newRow("text in UTF-16, big-endian mark")
        << "nota.txt" << utf16(lease, true, true) << false << Kind::Text << QStringList{lease} << QStringList{};
    // The zero in every second byte must not make this pass for a binary file.
    QTest::newRow("text in UTF-16 without a mark")
        << "nota.txt" << utf16(lease, false, false) << false << Kind::Text << QStringList{lease} << QStringList{};
    // These bytes are not valid UTF-8. 0x80, 0x93 and 0x94 are the euro sign and curly quotes in
    // Windows-1252 but control characters in Latin-1, so the row also tells those two apart.
    QTest::newRow("text in Windows-1252")
        << "nota.txt" << QByteArray("Acci\xF3n n\xBA 5 \x80 pagado \x93ya\x94") << false << Kind::Text
        << QStringList{QStringLiteral("Acción nº 5 € pagado “ya”")} << QStringList{};
    // The CR is removed by tidiedText(), which the test applies to text results, and not
    // necessarily by extractText().
    QTest::newRow("text with CR LF, under no name")
        << "" << QByteArray("primera l\xC3\xADnea\r\nsegunda") << false << Kind::Text
        << QStringList{QStringLiteral("primera línea\nsegunda")} << QStringList{"\r"};

    // The title is kept, while style, script and comments go. Tags inside a word do not split it,
    // so "ca", "lde" and "ra" give "caldera". The reference 8364 is 0x20AC, the euro sign, and a
    // decoded &lt; stays in the text instead of opening a tag.
    QTest::newRow("HTML page")
        << "pagina.html"
        << QByteArray("<!DOCTYPE html><html><head><title>Arrendamiento</title><style>p{color:red}</style>"
                      "<script>var garaje = 1;</script></head><body><p>Contrato &amp; anexo: "
                      "acci&oacute;n &#8364;5</p><p>ca<b>lde</b>ra, a &lt; b</p><!-- oculto --></body></html>")
        << false << Kind::Text
        << QStringList{"Arrendamiento", QStringLiteral("Contrato & anexo: acción €5"), "caldera, a < b"}
        << QStringList{"color", "var garaje", "oculto"};
    QTest::newRow("HTML declared Windows-1252")
        << "vieja.htm" << QByteArray("<html><head><meta charset=\"windows-1252\"></head><body>Acci\xF3n</body></html>")
        << false << Kind::Text << QStringList{QStringLiteral("Acción")} << QStringList{};
    // Neither a name nor a doctype helps here, and blanks come before the first tag. Taken for
    // plain text, the page would show "<p>".
    QTest::newRow("HTML told by its start") << "" << QByteArray("  <html><body><p>garaje</p></body></html>") << false
                                            << Kind::Text << QStringList{"garaje"} << QStringList{"<p>"};

    QTest::newRow("picture without OCR") << "foto.png" << DocumentFixtures::png(lease) << false << Kind::NeedsOcr
                                         << QStringList{"imagen PNG"} << QStringList{};
    QTest::newRow("picture with OCR") << "foto.png" << DocumentFixtures::png(lease) << true << Kind::Text
                                      << QStringList{"arrendamiento", "garaje"} << QStringList{};
    // The length of 16 is needed because the header contains zeros; without it the array would end
    // after seven bytes.
    QTest::newRow("a type without text")
        << "programa.bin" << QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0", 16) + QByteArray(200, '\0')
        << false << Kind::NoText << QStringList{"fichero binario"} << QStringList{};
    QTest::newRow("old Word document")
        << "viejo.doc" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") + QByteArray(512, '\0') << false
        << Kind::NoText << QStringList{"documento de Office antiguo (OLE)"} << QStringList{};
}

void tst_TextExtraction::eachTypeGivesItsWords()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ocr);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const ExtractedText extracted = extractText(bytes, fileName, ocr);
    QTEST(extracted.kind, "kind");
    // Other kinds hold a message in text instead of the file's words, and it is compared untidied.
    // The leading :: reaches the free function, which the test slot of the same name would
    // otherwise hide.
    const QString text = extracted.kind == ExtractedText::Kind::Text ? QString::fromUtf8(::tidiedText(extracted.text))
                                                                     : extracted.text;
    // Expected words match in any case, but the unwanted ones below match exactly, so a row must
    // spell those as they would leak through.
    for (const QString& word : present)
        QVERIFY2(text.contains(word, Qt::CaseInsensitive), qPrintable(word + " not in: " + text));
    for (const QString& word : absent)
        QVERIFY2(!text.contains(word), qPrintable(word + " in: " + text));
}

// References are given without their & and ;. An empty result means that the reference was not
// understood.
void tst_TextExtraction::characterReferences_data()
{
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QString>("expected");
    QTest::newRow("named") << "aacute" << QStringLiteral("á");
    QTest::newRow("named, upper case") << "Ntilde" << QStringLiteral("Ñ");
    QTest::newRow("decimal") << "#233" << QStringLiteral("é");
    QTest::newRow("hexadecimal") << "#x20AC" << QStringLiteral("€");
    // One past the last code point, 0x10FFFF, so the replacement character stands in for it.
    QTest::newRow("outside Unicode") << "#x110000" << QStringLiteral("\uFFFD");
    // 150 is 0x96, a control character in Unicode but an en dash in Windows-1252, and the dash is
    // what is expected.
    QTest::newRow("a Windows-1252 number") << "#150" << QStringLiteral("\u2013");
    QTest::newRow("unknown name") << "nosuch" << QString();
    QTest::newRow("no digits") << "#x" << QString();
}

void tst_TextExtraction::characterReferences()
{
    QFETCH(QString, reference);
    QTEST(resolveCharacterReference(reference), "expected");
}

void tst_TextExtraction::tidiedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // CR LF counts as one break, not two, and a lone CR counts as one as well.
    QTest::newRow("line breaks as LF") << "a\r\nb\rc\nd" << "a\nb\nc\nd";
    // Four breaks shrink to two, which leaves one blank line, and the space that starts the last
    // line goes too.
    QTest::newRow("blank lines as one") << "a\n\n\n\n b" << "a\n\nb";
    QTest::newRow("blanks as one space") << "a \t\u00A0 b" << "a b";
    QTest::newRow("blanks at the ends dropped") << "  \n a b \n " << "a b";
    QTest::newRow("control characters dropped") << QStringLiteral("a\u0001b\u0000c") << "abc";
    QTest::newRow("soft hyphen joins the word") << QStringLiteral("arren\u00ADdamiento") << "arrendamiento";
    // The letter o followed by the combining accent U+0301 must become the single character ó, so
    // that both spellings compare equal.
    QTest::newRow("accents composed") << QStringLiteral("accio\u0301n") << QStringLiteral("acción");
}

void tst_TextExtraction::tidiedText()
{
    QFETCH(QString, text);
    QTEST(QString::fromUtf8(::tidiedText(text)), "expected");
}

// The text takes twice the limit in UTF-8. An even limit can be filled exactly, while an odd one
// leaves a byte free: a limit of 5 would give 4 bytes, hence the range of one byte below.
void tst_TextExtraction::tidiedTextIsCutBetweenCharacters()
{
    // "é" is two bytes: an odd limit would split the last one.
    const QString text(TextExtraction::maxTextBytes, QChar(u'é'));
    const QByteArray cut = ::tidiedText(text);
    QVERIFY(cut.size() <= TextExtraction::maxTextBytes);
    QVERIFY(cut.size() >= TextExtraction::maxTextBytes - 1);
    // Half a character would decode to the replacement character and encode back to different
    // bytes, so an equal round trip proves a clean cut.
    QCOMPARE(QString::fromUtf8(cut).toUtf8(), cut);
}

void tst_TextExtraction::hugeArchivePartIsReadOnlyInPart()
{
    // 100 MiB of text packed into a few hundred KiB: the reader takes what
    // it keeps of the first part and stops there.
    const QByteArray paragraph = "<text:p>" + QByteArray(1024 * 1024, 'a') + " garaje</text:p>";
    const QByteArray archive = DocumentFixtures::odt(paragraph.repeated(100));
    // Checks the fixture itself: it must be small when packed, or the test would say nothing about
    // archives that expand enormously.
    QVERIFY(archive.size() < 2 * 1024 * 1024);
    const ExtractedText extracted = extractText(archive, QStringLiteral("bomba.odt"), false);
    // Stopping early still counts as text; it must not be reported as damage.
    QCOMPARE(extracted.kind, ExtractedText::Kind::Text);
    // The size is in characters, which equal bytes here because the text is ASCII. The extra 2 MiB
    // leave room for a paragraph of about 1 MiB that crosses the limit before reading stops.
    QVERIFY(extracted.text.size() <= TextExtraction::maxTextBytes + 2 * 1024 * 1024);
}

QTEST_MAIN(tst_TextExtraction)
#include "tst_textextraction.moc"
