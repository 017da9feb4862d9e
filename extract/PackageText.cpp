#include "extract/PackageText.h"

#include "common/TextExtraction.h"
#include "extract/ExtractTexts.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QBuffer>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// The most of one part that is read once unpacked: a crafted archive can
// unpack to far more than it holds.
constexpr qint64 maxPartBytes = 64 * 1024 * 1024;

const QString odfTextNamespace = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");

// Elements whose content is no text a reader sees: field codes and deleted
// text in Word, cell values and formulas in Excel (the strings are in the
// shared strings), phonetic runs, and OpenDocument's record of changes.
bool isHidden(QStringView name)
{
    for (const char* hidden : {"instrText", "delText", "v", "f", "rPh", "tracked-changes"})
        if (name == QLatin1StringView(hidden))
            return true;
    return false;
}

bool endsLine(QStringView name)
{
    for (const char* block : {"p", "h", "tr", "si", "br", "cr", "line-break", "table-row"})
        if (name == QLatin1StringView(block))
            return true;
    return false;
}

bool separatesWords(QStringView name)
{
    for (const char* cell : {"tab", "tc", "c", "table-cell"})
        if (name == QLatin1StringView(cell))
            return true;
    return false;
}

// The text of one XML part, appended to `out` until it holds `limit` characters.
void appendXmlText(const QByteArray& xml, QString& out, qsizetype limit)
{
    // QXmlStreamReader never fetches external entities, and stops
    // expanding internal ones after a few thousand characters.
    QXmlStreamReader reader(xml);
    int hiddenDepth = 0;
    while (!reader.atEnd() && out.size() < limit) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (hiddenDepth > 0 || isHidden(reader.name()))
                ++hiddenDepth;
            else if (reader.name() == QLatin1StringView("s") && reader.namespaceUri() == odfTextNamespace)
                out += u' ';
            break;
        case QXmlStreamReader::EndElement:
            if (hiddenDepth > 0)
                --hiddenDepth;
            else if (endsLine(reader.name()))
                out += u'\n';
            else if (separatesWords(reader.name()))
                out += u'\t';
            break;
        case QXmlStreamReader::Characters:
            if (hiddenDepth == 0)
                out += reader.text();
            break;
        default:
            break;
        }
    }
}

// The number in a part's name, so that slide10 comes after slide9.
int partNumber(const QString& name)
{
    static const QRegularExpression digits(QStringLiteral("(\\d+)\\.xml$"));
    const QRegularExpressionMatch match = digits.match(name);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The parts that hold the text, in reading order.
QStringList textParts(const QStringList& names, bool openDocument)
{
    if (openDocument)
        return names.contains(QStringLiteral("content.xml")) ? QStringList{QStringLiteral("content.xml")}
                                                             : QStringList{};
    static const QRegularExpression parts(QStringLiteral(
        "^(word/(document|header\\d*|footer\\d*|footnotes|endnotes|comments)\\.xml|xl/sharedStrings\\.xml|"
        "xl/worksheets/sheet\\d+\\.xml|ppt/slides/slide\\d+\\.xml|ppt/notesSlides/notesSlide\\d+\\.xml)$"));
    QStringList found;
    for (const QString& name : names)
        if (parts.match(name).hasMatch())
            found << name;
    // Word's body first; within a folder, by number.
    std::stable_sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        const auto folder = [](const QString& name) { return name.left(name.lastIndexOf(u'/')); };
        const auto rank = [](const QString& name) { return name == QLatin1StringView("word/document.xml") ? 0 : 1; };
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (folder(a) != folder(b))
            return folder(a) < folder(b);
        return partNumber(a) < partNumber(b);
    });
    return found;
}

// A part unpacked, at most maxPartBytes of it; nothing when it cannot be read.
std::optional<QByteArray> readPart(QuaZip& zip, const QString& name, bool& encrypted)
{
    if (!zip.setCurrentFile(name))
        return std::nullopt;
    QuaZipFileInfo64 info;
    if (zip.getCurrentFileInfo(&info) && (info.flags & 1)) {
        encrypted = true;
        return std::nullopt;
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = file.read(maxPartBytes);
    // A part cut at the limit still gives the text before the cut.
    if (bytes.isEmpty() && file.getZipError() != UNZ_OK)
        return std::nullopt;
    return bytes;
}

QString mimeTypeOf(QuaZip& zip, const QStringList& names)
{
    if (!names.contains(QStringLiteral("mimetype")))
        return {};
    bool encrypted = false;
    const std::optional<QByteArray> bytes = readPart(zip, QStringLiteral("mimetype"), encrypted);
    return bytes ? QString::fromLatin1(bytes->left(200)).trimmed() : QString();
}

}

ExtractedText packageText(QByteArrayView bytes)
{
    QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
    QBuffer buffer(&data);
    QuaZip zip(&buffer);
    if (!zip.open(QuaZip::mdUnzip))
        return ExtractedText::unreadable(ExtractTexts::damagedZip());
    const QStringList names = zip.getFileNameList();
    const bool openDocument = mimeTypeOf(zip, names).startsWith(QLatin1StringView("application/vnd.oasis.opendocument"));
    const bool officeXml = !openDocument && names.contains(QStringLiteral("[Content_Types].xml"));
    if (!openDocument && !officeXml)
        return ExtractedText::noText(ExtractTexts::zipArchive());

    const QStringList parts = textParts(names, openDocument);
    if (parts.isEmpty())
        return ExtractedText::noText(openDocument ? ExtractTexts::openDocument() : ExtractTexts::officeDocument());
    // Characters, not bytes: UTF-8 takes at least one byte for each.
    const qsizetype limit = qsizetype(TextExtraction::maxTextBytes);
    QString text;
    bool encrypted = false;
    bool readAny = false;
    for (const QString& part : parts) {
        const std::optional<QByteArray> xml = readPart(zip, part, encrypted);
        if (!xml)
            continue;
        readAny = true;
        appendXmlText(*xml, text, limit);
        text += u'\n';
        if (text.size() >= limit)
            break;
    }
    if (!readAny)
        return ExtractedText::unreadable(encrypted ? ExtractTexts::encryptedZip() : ExtractTexts::damagedZip());
    return ExtractedText::of(text);
}
