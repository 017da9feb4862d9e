/*
 * Decides how a file is to be read from its first 64 KiB. The PDF header and the binary signatures
 * are tried first, then markup by name or by look, and finally whether the bytes look like text.
 * The first test that passes settles the answer, so the order of the checks is part of the result.
 */
#include "extract/FileType.h"

#include "extract/ExtractTexts.h"
#include "extract/PlainText.h"

#include <QLatin1StringView>

#include <array>

namespace {

// How far into a file the signatures and the look of text are checked.
constexpr qsizetype signatureRange = 64 * 1024;

struct Signature {
    // A view built from a literal stops at its first NUL, which is why the TIFF entries, with a
    // NUL inside the signature, state their length of 4.
    QByteArrayView bytes;
    const char* image;
};

// Image formats Leptonica reads, which OCR can take.
const std::array<Signature, 7> imageSignatures = {{
    {"\x89PNG\r\n\x1a\n", "PNG"},
    {"\xFF\xD8\xFF", "JPEG"},
    {"GIF87a", "GIF"},
    {"GIF89a", "GIF"},
    {QByteArrayView("II*\0", 4), "TIFF"},
    {QByteArrayView("MM\0*", 4), "TIFF"},
    {"BM", "BMP"},
}};

bool isWebp(QByteArrayView bytes)
{
    // RIFF is a container for several formats; bytes 8 to 11 name the one inside. The size is
    // checked first because slicing past the end is not allowed.
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == "WEBP";
}

bool hasExtension(QStringView fileName, std::initializer_list<QLatin1StringView> extensions)
{
    for (QLatin1StringView extension : extensions)
        if (fileName.endsWith(extension, Qt::CaseInsensitive))
            return true;
    return false;
}

// Markup after a byte order mark and blanks: "<!DOCTYPE html", "<html" or "<?xml".
bool startsLikeMarkup(QByteArrayView bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    qsizetype at = 0;
    while (at < bytes.size() && (bytes[at] == ' ' || bytes[at] == '\t' || bytes[at] == '\r' || bytes[at] == '\n'))
        ++at;
    // Sixteen bytes are enough: the longest start compared, "<!DOCTYPE html", has 14. The min
    // keeps the slice within a shorter file.
    const QLatin1StringView head(bytes.sliced(at).first(std::min<qsizetype>(bytes.size() - at, 16)));
    return head.startsWith(QLatin1StringView("<!DOCTYPE html"), Qt::CaseInsensitive) ||
           head.startsWith(QLatin1StringView("<html"), Qt::CaseInsensitive) ||
           head.startsWith(QLatin1StringView("<?xml"));
}

bool hasUtf16Mark(QByteArrayView bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
}

}

FileType detectFileType(QByteArrayView bytes, QStringView fileName)
{
    const QByteArrayView head = bytes.first(std::min(bytes.size(), signatureRange));
    // Readers accept junk before the PDF header, and so do viewers.
    if (head.first(std::min<qsizetype>(head.size(), 1024)).indexOf("%PDF-") >= 0)
        return {FileFormat::Pdf, {}};
    if (head.startsWith("PK\x03\x04"))
        return {FileFormat::Zip, {}};
    for (const Signature& signature : imageSignatures)
        if (head.startsWith(signature.bytes))
            return {FileFormat::Image, QString::fromLatin1(signature.image)};
    if (isWebp(head))
        return {FileFormat::Image, QStringLiteral("WebP")};
    if (head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        return {FileFormat::Other, ExtractTexts::oldOfficeDocument()};
    // The signatures have already been tried, so a PNG named "pagina.html" is still an image. The
    // look of markup is tested byte by byte as ASCII, which UTF-16 text would not match; such a
    // page counts as HTML by its extension alone.
    if (hasExtension(fileName, {QLatin1StringView(".html"), QLatin1StringView(".htm"), QLatin1StringView(".xhtml"),
                                QLatin1StringView(".xml")}) ||
        (!hasUtf16Mark(head) && startsLikeMarkup(head)))
        return {FileFormat::Html, {}};
    if (textEncodingOf(head) != TextEncoding::NotText)
        return {FileFormat::PlainText, {}};
    return {FileFormat::Other, ExtractTexts::binaryFile()};
}
