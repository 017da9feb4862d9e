/*
 * Turns a stored file's bytes into text in two separate steps. extractText detects the format,
 * hands the bytes to the matching reader and returns either text or a kind saying why there is
 * none. tidiedText then normalizes and bounds text for storage; extractText doesn't call it, so
 * the caller does. No state is kept between calls, and an OCR reader lives only as long as the
 * call that loaded it.
 */
#include "extract/TextExtraction.h"

#include "common/TextExtraction.h"
#include "extract/ExtractTexts.h"
#include "extract/FileType.h"
#include "extract/HtmlText.h"
#include "extract/Ocr.h"
#include "extract/PackageText.h"
#include "extract/PdfText.h"
#include "extract/PlainText.h"

namespace {

ExtractedText imageText(QByteArrayView bytes, const QString& format, bool ocr)
{
    const QString type = ExtractTexts::image(format);
    if (!ocr)
        return ExtractedText::needsOcr(type);
    const std::unique_ptr<Ocr> reader = Ocr::load();
    if (!reader)
        return ExtractedText::needsOcr(ExtractTexts::ocrUnavailable());
    const std::optional<QString> text = reader->readImageFile(bytes);
    if (!text)
        return ExtractedText::unreadable(ExtractTexts::unreadableImage());
    return ExtractedText::of(*text);
}

// A first pass without a reader settles every PDF whose result isn't NeedsOcr, even when `ocr` is
// set; otherwise the whole file is read again with the reader.
ExtractedText pdfFileText(QByteArrayView bytes, bool ocr)
{
    // Tesseract is loaded only for a PDF that turns out to need it.
    ExtractedText text = pdfText(bytes, nullptr);
    if (!ocr || text.kind != ExtractedText::Kind::NeedsOcr)
        return text;
    const std::unique_ptr<Ocr> reader = Ocr::load();
    if (!reader)
        return ExtractedText::needsOcr(ExtractTexts::ocrUnavailable());
    return pdfText(bytes, reader.get());
}

// Must be tested before the category filter in tidiedText: tab is a control character and U+200B a
// format character, so there they would vanish and join two words.
bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar::Nbsp || c == u'\u3000' || c == u'\u2009' || c == u'\u2002' ||
           c == u'\u2003' || c == u'\u200B';
}

}

ExtractedText extractText(QByteArrayView bytes, const QString& fileName, bool ocr)
{
    const FileType type = detectFileType(bytes, fileName);
    switch (type.format) {
    case FileFormat::Pdf:
        return pdfFileText(bytes, ocr);
    case FileFormat::Zip:
        return packageText(bytes);
    case FileFormat::Html:
        return ExtractedText::of(htmlText(bytes));
    case FileFormat::PlainText:
        return ExtractedText::of(decodeTextFile(bytes));
    case FileFormat::Image:
        return imageText(bytes, type.name, ocr);
    case FileFormat::Other:
        break;
    }
    return ExtractedText::noText(type.name);
}

QByteArray tidiedText(const QString& text)
{
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QString tidy;
    tidy.reserve(composed.size());
    // Breaks and blanks are only noted here and written before the next kept character, so
    // trailing ones never appear. "a \r\n\r\n\tb" becomes "a\n\nb": two breaks outrank the blanks
    // around them.
    int pendingBreaks = 0;
    bool pendingBlank = false;
    for (qsizetype i = 0; i < composed.size(); ++i) {
        const QChar c = composed[i];
        if (c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v' || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator) {
            // CR LF is one break; a form feed, as good as a blank line.
            if (!(c == u'\n' && i > 0 && composed[i - 1] == u'\r'))
                ++pendingBreaks;
            continue;
        }
        if (isBlank(c)) {
            pendingBlank = true;
            continue;
        }
        // Dropped characters leave the pending state alone, so blanks on both sides of one still
        // make a single space.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
            c == QChar::ReplacementCharacter || c.unicode() == 0xFEFF)
            continue;
        if (!tidy.isEmpty()) {
            if (pendingBreaks > 0)
                tidy += pendingBreaks > 1 ? QStringLiteral("\n\n") : QStringLiteral("\n");
            else if (pendingBlank)
                tidy += u' ';
        }
        pendingBreaks = 0;
        pendingBlank = false;
        tidy += c;
    }
    QByteArray utf8 = tidy.toUtf8();
    if (utf8.size() > TextExtraction::maxTextBytes) {
        // utf8[cut] is the first byte left out. With a limit of 10 and a two-byte character at 9
        // and 10, cut steps back to 9 and the character goes whole.
        qsizetype cut = qsizetype(TextExtraction::maxTextBytes);
        // Back to the start of a character: continuation bytes are 10xxxxxx.
        while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
            --cut;
        utf8.truncate(cut);
    }
    return utf8;
}
