/*
 * Checks how a value gets from a settings file to the program. Bytes are decoded by
 * decodeProfileText(), findProfileValue() searches the text, and LeerValorIni() does both on a
 * file and falls back to a default. Most lookup rows go through the pure functions and then
 * through a real file, so both paths must agree. Files that are missing or cannot be read give the
 * default, while things that are not regular files, or are too large, raise a DossavaError. The
 * tests share one temporary folder and keep apart by file name.
 */
#include "common/DossavaError.h"
#include "config/LeerValorIni.h"
#include "config/ProfileReader.h"
#include "config/ProfileText.h"
#include "config/SettingsFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/WithoutRootsFileCapabilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <optional>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Differs from every value in the test files, so a fallback cannot be mistaken for a value that
// was found, not even an empty one.
const QString kDefault = u"<default>"_s;

// Writes the byte order mark and then two bytes for each UTF-16 unit. "K" is 4B 00 in little
// endian and 00 4B in big endian, and a surrogate pair comes out as two units.
QByteArray utf16(const QString& text, bool bigEndian)
{
    QByteArray out = bigEndian ? "\xFE\xFF"_ba : "\xFF\xFE"_ba;
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        out.append(bigEndian ? high : low);
        out.append(bigEndian ? low : high);
    }
    return out;
}

// A short write counts as failure. Truncate lets a test reuse a path without leftovers of longer
// content.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

// The text most rows are built from: names and values with letters that
// are encoded differently in every encoding a settings file may use.
const QString kCatalogue = u"[Catálogo]\r\nServidor=db.local\r\nContraseña=señor\r\n"_s;
// Spelled out byte by byte because this is what Notepad on a Western
// European Windows saves.
const QByteArray kCatalogue1252 =
    "[Cat\xE1logo]\r\nServidor=db.local\r\nContrase\xF1" "a=se\xF1" "or\r\n"_ba;

// "[S]\nK=v\n" padded with a comment line to exactly `size` bytes.
QByteArray settingsOfSize(qsizetype size)
{
    // These 9 bytes are fixed, so a size of 16 adds 7 fillers and a size below 9 cannot be met.
    // The filler has no equals sign and no line break, so K stays the one key.
    QByteArray raw = "[S]\nK=v\n;"_ba;
    raw.append(size - raw.size(), 'x');
    return raw;
}

// Puts at `path` a thing of the given kind that is not a settings file a
// program may read: a device, a FIFO, a folder, a socket or a huge file.
bool makeNotAFile(const QString& path, const QString& kind)
{
    // Like the links below, this fails when the path already exists, so each call needs a fresh
    // one.
    if (kind == u"FIFO")
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == u"link to /dev/zero")
        return QFile::link(u"/dev/zero"_s, path);
    // The FIFO gets a name of its own beside the path, and the path itself becomes the link.
    if (kind == u"link to a FIFO")
        return makeNotAFile(path + u".fifo"_s, u"FIFO"_s) && QFile::link(path + u".fifo"_s, path);
    if (kind == u"folder")
        return QDir().mkpath(path);
    if (kind == u"socket")
        return makeSocket(path);
    // Content and form are valid here, so the size alone can be the reason to refuse it.
    if (kind == u"one byte too many")
        return writeFile(path, settingsOfSize(maxSettingsFileSize + 1));
    // An unknown kind fails the caller's check instead of testing a path where nothing was made.
    return false;
}

} // namespace

class TstProfile : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this before any other slot, data functions included, so the files made here
    // exist for all tests.
    void initTestCase();

    void decodesText_data();
    void decodesText();

    void looksUpValue_data();
    void looksUpValue();
    void cutsLongValues_data();
    void cutsLongValues();
    void toleratesBinaryContent();

    void derivesSettingsFilePath_data();
    void derivesSettingsFilePath();
    void unreadablePathGivesDefault_data();
    void unreadablePathGivesDefault();
    void refusesWhatIsNotARegularFile_data();
    void refusesWhatIsNotARegularFile();
    void readsRegularFileUpToTheLimit_data();
    void readsRegularFileUpToTheLimit();
    void fileWithoutReadPermissionGivesDefault();
    void rereadsFileOnEveryCall();
    void readsSettingsFileOfRunningProgram();

private:
    // Kept out of the slots so that Qt Test does not run it as a test of its own.
    static void addWindows1252ByteRows();

    // Deleted with its content when the test object goes.
    QTemporaryDir dir_;
};

void TstProfile::initTestCase()
{
    QVERIFY2(dir_.isValid(), qPrintable(dir_.errorString()));
    // Making a symbolic link does not need its target, so the link can point into a folder that
    // does not exist.
    QVERIFY(QFile::link(dir_.filePath(u"nowhere/at-all.INI"_s), dir_.filePath(u"dangling.INI"_s)));
    // Serves as a path component further down, where a file stands in the place of a folder.
    QVERIFY(writeFile(dir_.filePath(u"plain.INI"_s), "[S]\nK=v\n"_ba));
}

void TstProfile::decodesText_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QByteArray() << QString();
    QTest::newRow("ascii") << "[S]\nK=v\n"_ba << u"[S]\nK=v\n"_s;
    QTest::newRow("windows-1252") << kCatalogue1252 << kCatalogue;
    QTest::newRow("utf-8") << kCatalogue.toUtf8() << kCatalogue;
    QTest::newRow("utf-8 with mark") << ("\xEF\xBB\xBF"_ba + kCatalogue.toUtf8()) << kCatalogue;
    QTest::newRow("utf-8 mark only") << "\xEF\xBB\xBF"_ba << QString();
    // One mark is removed. A second one is ordinary text and stays as U+FEFF.
    QTest::newRow("utf-8 second mark is text") << "\xEF\xBB\xBF\xEF\xBB\xBFx"_ba << u"\uFEFFx"_s;
    QTest::newRow("utf-8 outside the BMP") << "\xF0\x9F\x98\x80"_ba << u"\U0001F600"_s;
    QTest::newRow("utf-16 LE") << utf16(kCatalogue, false) << kCatalogue;
    QTest::newRow("utf-16 BE") << utf16(kCatalogue, true) << kCatalogue;
    // The byte pairs 3D D8 and 00 DE are the units D83D and DE00, which together make U+1F600.
    QTest::newRow("utf-16 LE surrogate pair") << "\xFF\xFE\x3D\xD8\x00\xDE"_ba << u"\U0001F600"_s;
    // A last byte without its partner is dropped and does not spoil the text before it.
    QTest::newRow("utf-16 LE odd last byte") << (utf16(u"K=á"_s, false) + "\x41"_ba) << u"K=á"_s;
    QTest::newRow("utf-16 BE odd last byte") << (utf16(u"K=á"_s, true) + "\x41"_ba) << u"K=á"_s;
    QTest::newRow("utf-16 mark only") << "\xFF\xFE"_ba << QString();
    QTest::newRow("utf-16 mark and one byte") << "\xFF\xFE\x41"_ba << QString();
    // FF FE 00 00 is also the UTF-32 little endian mark. It has to be read as the UTF-16 mark
    // followed by a NUL character.
    QTest::newRow("utf-16 NUL units") << "\xFF\xFE\x00\x00K\x00"_ba << (QString(QChar(u'\0')) + u"K"_s);
    QTest::newRow("lone FF is 1252") << "\xFF"_ba << u"ÿ"_s;

    // One bad sequence anywhere makes the whole file Windows-1252, including
    // the parts that would have been valid UTF-8.
    QTest::newRow("utf-8 with one stray byte") << "\xC3\xA1\xE1"_ba << u"Ã¡á"_s;
    // With the fallback to Windows-1252 the mark is no longer a mark, and its three bytes turn
    // into text.
    QTest::newRow("utf-8 mark then 1252") << "\xEF\xBB\xBF\xE1"_ba << u"ï»¿á"_s;
    QTest::newRow("truncated sequence at end") << "a\xC3"_ba << u"aÃ"_s;
    // F1 opens a four-byte sequence in UTF-8 but is ñ in Windows-1252. A file that ends in such a
    // letter must not lose it.
    QTest::newRow("truncated 4-byte lead at end") << "K=\xF1"_ba << u"K=ñ"_s;
    // A lenient UTF-8 decoder might turn these bytes into a slash. Strict decoding rejects them,
    // as it does the surrogate and the value beyond U+10FFFF below, and each byte becomes a
    // character of its own.
    QTest::newRow("overlong slash") << "\xC0\xAF"_ba << u"À¯"_s;
    QTest::newRow("encoded surrogate") << "\xED\xA0\x80"_ba << u"í\u00A0€"_s;
    QTest::newRow("beyond U+10FFFF") << "\xF4\x90\x80\x80"_ba << u"ô\u0090€€"_s;
    addWindows1252ByteRows();
}

void TstProfile::decodesText()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, expected);

    QCOMPARE(decodeProfileText(raw), expected);
}

// Adds to the table of decodesText_data(), so it has to be called after the columns are declared
// there.
void TstProfile::addWindows1252ByteRows()
{
    // 0x80-0x9F is where Windows-1252 differs from Latin-1; the five bytes it
    // leaves undefined pass through as the same code point.
    const std::array<std::pair<unsigned char, char16_t>, 37> bytes = {{
        {0x80, 0x20AC}, {0x81, 0x0081}, {0x82, 0x201A}, {0x83, 0x0192}, {0x84, 0x201E},
        {0x85, 0x2026}, {0x86, 0x2020}, {0x87, 0x2021}, {0x88, 0x02C6}, {0x89, 0x2030},
        {0x8A, 0x0160}, {0x8B, 0x2039}, {0x8C, 0x0152}, {0x8D, 0x008D}, {0x8E, 0x017D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x91, 0x2018}, {0x92, 0x2019}, {0x93, 0x201C},
        {0x94, 0x201D}, {0x95, 0x2022}, {0x96, 0x2013}, {0x97, 0x2014}, {0x98, 0x02DC},
        {0x99, 0x2122}, {0x9A, 0x0161}, {0x9B, 0x203A}, {0x9C, 0x0153}, {0x9D, 0x009D},
        {0x9E, 0x017E}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xBF, 0x00BF}, {0xE1, 0x00E1}, {0xF1, 0x00F1}, {0xFF, 0x00FF},
    }};
    // A single byte from 0x80 up after an ASCII character is not valid UTF-8, so each of these
    // rows takes the Windows-1252 path.
    for (const auto& [byte, codePoint] : bytes) {
        // "=" before the byte keeps it from being read as a UTF-16 mark.
        QTest::addRow("0x%02X", byte) << (QByteArray("=") + char(byte))
                                      << (u"="_s + QChar(codePoint));
    }
}

void TstProfile::looksUpValue_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    const QString catalogo = u"Catálogo"_s;
    const QString contrasena = u"Contraseña"_s;
    const QByteArray catalogueUtf8 = kCatalogue.toUtf8();

    // Every encoding of the same file gives the same answers.
    QTest::newRow("1252 plain key") << kCatalogue1252 << catalogo << u"Servidor"_s << true << u"db.local"_s;
    QTest::newRow("1252 accented key") << kCatalogue1252 << catalogo << contrasena << true << u"señor"_s;
    QTest::newRow("utf-8") << catalogueUtf8 << catalogo << contrasena << true << u"señor"_s;
    QTest::newRow("utf-8 with mark") << ("\xEF\xBB\xBF"_ba + catalogueUtf8) << catalogo << u"Servidor"_s
                                     << true << u"db.local"_s;
    QTest::newRow("utf-16 LE") << utf16(kCatalogue, false) << catalogo << contrasena << true << u"señor"_s;
    QTest::newRow("utf-16 BE") << utf16(kCatalogue, true) << catalogo << contrasena << true << u"señor"_s;
    // Without dropping the odd byte, the value on this last line could pick up a stray character.
    QTest::newRow("utf-16 LE odd last byte")
        << (utf16(u"[S]\r\nK=last"_s, false) + "\x41"_ba) << u"S"_s << u"K"_s << true << u"last"_s;
    // The literal is split because the 5 would otherwise be read as part of the hex escape.
    QTest::newRow("1252 euro") << "[S]\r\nK=\x80" "5\r\n"_ba << u"S"_s << u"K"_s << true << u"€5"_s;
    // Case is ignored when names are compared, but accents are not: a and á are different letters.
    QTest::newRow("1252 file, section asked in another spelling")
        << kCatalogue1252 << u"Catalogo"_s << u"Servidor"_s << false << QString();

    QTest::newRow("section upper case") << catalogueUtf8 << u"CATÁLOGO"_s << u"Servidor"_s << true << u"db.local"_s;
    // C1 is Á, so ignoring case has to work beyond ASCII and after decoding.
    QTest::newRow("section lower case in 1252")
        << "[CAT\xC1LOGO]\nK=1\n"_ba << u"catálogo"_s << u"k"_s << true << u"1"_s;
    QTest::newRow("key upper case") << catalogueUtf8 << catalogo << u"CONTRASEÑA"_s << true << u"señor"_s;
    QTest::newRow("key lower case") << catalogueUtf8 << catalogo << u"servidor"_s << true << u"db.local"_s;

    QTest::newRow("double quotes") << "[S]\nK=\"x\"\n"_ba << u"S"_s << u"K"_s << true << u"x"_s;
    QTest::newRow("single quotes") << "[S]\nK='x'\n"_ba << u"S"_s << u"K"_s << true << u"x"_s;
    // Quotes come off when the same kind stands at both ends. Otherwise they are part of the
    // value.
    QTest::newRow("opening quote only") << "[S]\nK=\"x\n"_ba << u"S"_s << u"K"_s << true << u"\"x"_s;
    QTest::newRow("closing quote only") << "[S]\nK=x\"\n"_ba << u"S"_s << u"K"_s << true << u"x\""_s;
    QTest::newRow("mismatched quotes") << "[S]\nK=\"x'\n"_ba << u"S"_s << u"K"_s << true << u"\"x'"_s;
    // This one character is both the first and the last of the value, so removing a pair needs a
    // length of at least two.
    QTest::newRow("lone quote") << "[S]\nK=\"\n"_ba << u"S"_s << u"K"_s << true << u"\""_s;
    QTest::newRow("empty quotes") << "[S]\nK=\"\"\n"_ba << u"S"_s << u"K"_s << true << QString();
    QTest::newRow("one pair removed") << "[S]\nK=\"\"x\"\"\n"_ba << u"S"_s << u"K"_s << true << u"\"x\""_s;
    QTest::newRow("blanks inside quotes kept") << "[S]\nK=\" x \"\n"_ba << u"S"_s << u"K"_s << true << u" x "_s;
    // Blanks are trimmed first and the quotes removed after that. In the other order the quotes
    // would not be at the ends, and blanks inside quotes, as in the row above, would be lost.
    QTest::newRow("quotes inside blanks") << "[S]\nK= \t'x' \t\n"_ba << u"S"_s << u"K"_s << true << u"x"_s;
    QTest::newRow("quotes inside value kept") << "[S]\nK=a\"b\"c\n"_ba << u"S"_s << u"K"_s << true << u"a\"b\"c"_s;

    QTest::newRow("blanks around key and value")
        << "[S]\n \t K \t= \t v \t\n"_ba << u"S"_s << u"K"_s << true << u"v"_s;
    QTest::newRow("blanks around section name")
        << " \t[ \tS\t ] \t\nK=v\n"_ba << u"S"_s << u"K"_s << true << u"v"_s;
    QTest::newRow("blanks inside value kept") << "[S]\nK=a  \t b\n"_ba << u"S"_s << u"K"_s << true << u"a  \t b"_s;
    QTest::newRow("no inline comments") << "[S]\nK=abc ; def\n"_ba << u"S"_s << u"K"_s << true << u"abc ; def"_s;
    // The first equals sign splits the line, and later ones belong to the value.
    QTest::newRow("value with equals sign") << "[S]\nK=a=b\n"_ba << u"S"_s << u"K"_s << true << u"a=b"_s;
    QTest::newRow("text after bracket ignored")
        << "[S] ; main settings\nK=v\n"_ba << u"S"_s << u"K"_s << true << u"v"_s;
    // The name ends at the first closing bracket. Searching from the end of the line would give
    // "S] ; see [notes".
    QTest::newRow("bracket in text after header")
        << "[S] ; see [notes]\nK=v\n"_ba << u"S"_s << u"K"_s << true << u"v"_s;
    // Without a bracket the name runs to the end of the line and is trimmed as usual.
    QTest::newRow("section without closing bracket")
        << "[S \nK=v\n"_ba << u"S"_s << u"K"_s << true << u"v"_s;
    QTest::newRow("empty section name") << "[]\nK=v\n"_ba << QString() << u"K"_s << true << u"v"_s;

    // An empty value counts as found, so the caller gets an empty text and not its default.
    QTest::newRow("present but empty") << "[S]\nK=\nL=x\n"_ba << u"S"_s << u"K"_s << true << QString();
    QTest::newRow("present, only blanks") << "[S]\nK= \t \n"_ba << u"S"_s << u"K"_s << true << QString();
    QTest::newRow("present, last line, empty") << "[S]\nK="_ba << u"S"_s << u"K"_s << true << QString();

    QTest::newRow("missing section") << catalogueUtf8 << u"Otro"_s << u"Servidor"_s << false << QString();
    QTest::newRow("missing key") << catalogueUtf8 << catalogo << u"Puerto"_s << false << QString();
    QTest::newRow("empty file") << QByteArray() << u"S"_s << u"K"_s << false << QString();
    QTest::newRow("key is not a prefix match") << "[S]\nKey=v\n"_ba << u"S"_s << u"K"_s << false << QString();
    QTest::newRow("section is not a prefix match") << "[Sec]\nK=v\n"_ba << u"S"_s << u"K"_s << false << QString();
    QTest::newRow("key in another section") << "[T]\nK=t\n[S]\nL=s\n"_ba << u"S"_s << u"K"_s << false << QString();
    QTest::newRow("section ends at next header") << "[S]\n[T]\nK=t\n"_ba << u"S"_s << u"K"_s << false << QString();
    QTest::newRow("key before any section") << "K=v\n[S]\n"_ba << u"S"_s << u"K"_s << false << QString();
    QTest::newRow("middle section")
        << "[A]\nK=a\n[S]\nK=s\n[B]\nK=b\n"_ba << u"S"_s << u"K"_s << true << u"s"_s;

    // The header [s] names the same section as [S], but the search stays within the first one. The
    // empty B there hides the later B=2, and D is not found at all.
    const QByteArray repeated = "[S]\nA=1\nB=\n[T]\nC=t\n[s]\nB=2\nD=3\n"_ba;
    QTest::newRow("first section of a name") << repeated << u"S"_s << u"A"_s << true << u"1"_s;
    QTest::newRow("first section's key wins") << repeated << u"S"_s << u"B"_s << true << QString();
    QTest::newRow("second section of a name ignored") << repeated << u"S"_s << u"D"_s << false << QString();
    QTest::newRow("first key wins") << "[S]\nK=1\nk=2\n"_ba << u"S"_s << u"K"_s << true << u"1"_s;

    // The bare K is skipped, so the search goes on to the next line and finds 2.
    QTest::newRow("line without equals is not a key")
        << "[S]\nK\nK=2\n"_ba << u"S"_s << u"K"_s << true << u"2"_s;
    QTest::newRow("comment lines ignored") << "[S]\n; note\n;K=1\nK=2\n"_ba << u"S"_s << u"K"_s << true << u"2"_s;
    QTest::newRow("commented-out key is not the key")
        << "[S]\n; Usuario=x\n"_ba << u"S"_s << u"Usuario"_s << false << QString();
    // A semicolon has no special meaning to the lookup. The text before the equals sign is the
    // key, semicolon included, which is why a commented-out key does not match its plain name.
    QTest::newRow("commented-out key keeps its semicolon")
        << "[S]\n; Usuario=x\n"_ba << u"S"_s << u"; Usuario"_s << true << u"x"_s;

    QTest::newRow("LF line ends") << "[S]\nA=1\nB=2\n"_ba << u"S"_s << u"B"_s << true << u"2"_s;
    QTest::newRow("CR line ends") << "[S]\rA=1\rB=2\r"_ba << u"S"_s << u"B"_s << true << u"2"_s;
    QTest::newRow("CR line ends, value not joined")
        << "[S]\rA=1\rB=2\r"_ba << u"S"_s << u"A"_s << true << u"1"_s;
    // CR LF, CR and LF may follow one another in one file. The LF and CR before D leave an empty
    // line at most, which holds no key.
    QTest::newRow("mixed line ends") << "[S]\r\nA=1\rB=2\nC=3\n\rD=4"_ba << u"S"_s << u"D"_s << true << u"4"_s;
    QTest::newRow("no line break at end") << "[S]\r\nK=last"_ba << u"S"_s << u"K"_s << true << u"last"_s;
    QTest::newRow("non-BMP value") << "[S]\nK=\xF0\x9F\x98\x80!\n"_ba << u"S"_s << u"K"_s << true
                                   << u"\U0001F600!"_s;
}

void TstProfile::looksUpValue()
{
    QFETCH(QByteArray, raw);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(bool, found);
    QFETCH(QString, value);

    // A null QString equals an empty one, so a missing key has to be told from an empty value by
    // the optional itself.
    const std::optional<QString> expected = found ? std::optional(value) : std::nullopt;
    QCOMPARE(findProfileValue(decodeProfileText(raw), section, key), expected);

    // The same lookup again from disk. Each row overwrites this file, so a result kept from the
    // row before would show up as a failure.
    const QString path = dir_.filePath(u"lookup.INI"_s);
    QVERIFY(writeFile(path, raw));
    QCOMPARE(LeerValorIni(path, section, key, kDefault), found ? value : kDefault);
}

void TstProfile::cutsLongValues_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QString>("expected");

    const QString smiley = u"\U0001F600"_s;
    // 2047 characters is the longest value returned; whatever follows is cut off.
    const QString a2047(2047, u'a');

    QTest::newRow("3000 characters") << QString(3000, u'a') << a2047;
    QTest::newRow("2047 characters") << a2047 << a2047;
    QTest::newRow("2048 characters") << (a2047 + u'b') << a2047;
    // The value is 2048 UTF-16 units long but 2047 characters. Cutting by units would leave half
    // of the pair.
    QTest::newRow("pair at the limit kept whole")
        << (QString(2046, u'a') + smiley + QString(10, u'b')) << (QString(2046, u'a') + smiley);
    // The result is 4094 units long, because the limit counts code points.
    QTest::newRow("pairs counted as one") << smiley.repeated(3000) << smiley.repeated(2047);
    // With its quotes the text has 2049 characters. Cutting it first would remove the closing
    // quote and leave the opening one in the value.
    QTest::newRow("quotes removed before cutting")
        << (u'"' + a2047 + u'"') << a2047;
    // 2060 characters as written. Counting the blanks would keep 7 of them after the 2040 letters.
    QTest::newRow("blanks trimmed before cutting")
        << (QString(2040, u'a') + QString(20, u' ')) << QString(2040, u'a');
}

void TstProfile::cutsLongValues()
{
    QFETCH(QString, written);
    QFETCH(QString, expected);

    const QByteArray raw = u"[S]\r\nK="_s.toUtf8() + written.toUtf8() + "\r\nL=next\r\n"_ba;
    QCOMPARE(findProfileValue(decodeProfileText(raw), u"S"_s, u"K"_s), std::optional(expected));
    // The part that was cut off must not be taken for another line, and the key after it must
    // still be found.
    QCOMPARE(findProfileValue(decodeProfileText(raw), u"S"_s, u"L"_s), std::optional(u"next"_s));
}

void TstProfile::toleratesBinaryContent()
{
    // A line of NULs must not end the file or swallow the lines after it.
    const QByteArray withNuls = "[S]\n\0\0\0\nK=1\n\0"_ba;
    QCOMPARE(findProfileValue(decodeProfileText(withNuls), u"S"_s, u"K"_s), std::optional(u"1"_s));
    // In UTF-16 little endian each letter is followed by a zero byte. The final 1 is written as
    // \x31 because a digit right after \0 would join that escape.
    const QByteArray utf16WithNuls = "\xFF\xFE[\0S\0]\0\n\0\0\0\0\0\n\0K\0=\0\x31\0"_ba;
    QCOMPARE(findProfileValue(decodeProfileText(utf16WithNuls), u"S"_s, u"K"_s), std::optional(u"1"_s));

    // Garbage of every shape, including odd-sized UTF-16 and lone surrogates,
    // only has to be survived; a fixed seed keeps failures reproducible.
    QRandomGenerator random(20240601);
    // One start for each way of decoding: no mark, UTF-16 in both byte orders, and UTF-8 with its
    // mark. The 2000 rounds take them in turn, 500 each.
    const std::array<QByteArray, 4> prefixes = {QByteArray(), "\xFF\xFE"_ba, "\xFE\xFF"_ba, "\xEF\xBB\xBF"_ba};
    for (int round = 0; round < 2000; ++round) {
        QByteArray raw = prefixes[round % prefixes.size()];
        const int length = int(random.bounded(600));
        for (int i = 0; i < length; ++i) {
            // Bias towards the characters the reader reacts to.
            static constexpr char interesting[] = {'[', ']', '=', '\r', '\n', '"', '\'', ' ', '\t', '\0'};
            // About a third of the bytes come from the list. It is an array of single characters
            // without a closing NUL, so sizeof gives exactly its 10 entries.
            raw.append(random.bounded(3) == 0 ? interesting[random.bounded(int(sizeof interesting))]
                                               : char(random.bounded(256)));
        }
        const QString text = decodeProfileText(raw);
        const auto value = findProfileValue(text, u"S"_s, u"K"_s);
        // A value holds up to 2047 characters of at most two units each, so 4094 units is the
        // bound even for garbage.
        if (value)
            QVERIFY(value->size() <= 2 * 2047);
    }
}

void TstProfile::derivesSettingsFilePath_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no extension") << u"/opt/x/dossava"_s << u"/opt/x/dossava.INI"_s;
    QTest::newRow("extension replaced") << u"/opt/x/dossava.exe"_s << u"/opt/x/dossava.INI"_s;
    // A dot counts as the start of an extension only after the last separator. Here the dot is in
    // the folder name, so .INI is added and nothing is replaced.
    QTest::newRow("dot in folder name") << u"/opt/x.d/dossava"_s << u"/opt/x.d/dossava.INI"_s;
    QTest::newRow("last extension only") << u"/opt/x/dossava.tar.gz"_s << u"/opt/x/dossava.tar.INI"_s;
    QTest::newRow("lower-case ini upper-cased") << u"/opt/x/dossava.ini"_s << u"/opt/x/dossava.INI"_s;
    QTest::newRow("trailing dot") << u"/opt/x/dossava."_s << u"/opt/x/dossava.INI"_s;
    // The leading dot starts the extension, so the whole name is replaced.
    QTest::newRow("name that is all extension") << u"/opt/x/.dossava"_s << u"/opt/x/.INI"_s;
    QTest::newRow("bare name") << u"dossava"_s << u"dossava.INI"_s;
    QTest::newRow("bare name with extension") << u"dossava.exe"_s << u"dossava.INI"_s;
    // Backslashes and colons separate folders from the name on any system, as slashes do.
    QTest::newRow("backslash path") << u"C:\\Prog\\Dossava.EXE"_s << u"C:\\Prog\\Dossava.INI"_s;
    QTest::newRow("dot in backslash folder") << u"C:\\Prog.d\\Dossava"_s << u"C:\\Prog.d\\Dossava.INI"_s;
    QTest::newRow("drive-relative") << u"C:Dossava.exe"_s << u"C:Dossava.INI"_s;
    // The dot stands before the colon and so outside the name, which is just "c".
    QTest::newRow("dot before colon") << u"a.b:c"_s << u"a.b:c.INI"_s;
}

void TstProfile::derivesSettingsFilePath()
{
    QFETCH(QString, program);
    QFETCH(QString, expected);

    QCOMPARE(settingsFilePath(program), expected);
}

void TstProfile::unreadablePathGivesDefault_data()
{
    QTest::addColumn<QString>("path");

    // The file system answers differently for these paths, but to the caller they are all a file
    // without the key.
    QTest::newRow("missing file") << dir_.filePath(u"missing.INI"_s);
    QTest::newRow("missing folder") << dir_.filePath(u"nowhere/missing.INI"_s);
    // What an installed copy has before the administrator writes the file
    // its link points to.
    QTest::newRow("link to nothing") << dir_.filePath(u"dangling.INI"_s);
    QTest::newRow("empty path") << QString();
    // These fail for root as for anyone else.
    QTest::newRow("a file taken for a folder") << dir_.filePath(u"plain.INI/dossava.INI"_s);
    // Opens as a regular file, then every read fails (EIO: nothing is mapped at address 0).
    QTest::newRow("read fails once open") << u"/proc/self/mem"_s;
}

void TstProfile::unreadablePathGivesDefault()
{
    QFETCH(QString, path);

    // An exception here would fail the test, so this also checks that an unreadable path is not
    // reported as an error.
    QCOMPARE(LeerValorIni(path, u"S"_s, u"K"_s, kDefault), kDefault);
    QCOMPARE(LeerValorIni(path, u"S"_s, u"K"_s, QString()), QString());
}

void TstProfile::refusesWhatIsNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");

    // Reading these would block start-up, or read without end.
    QTest::newRow("FIFO") << u"FIFO"_s;
    // The device delivers zero bytes without end, and following the link must not hide that.
    QTest::newRow("link to /dev/zero") << u"link to /dev/zero"_s;
    QTest::newRow("link to a FIFO") << u"link to a FIFO"_s;
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("socket") << u"socket"_s;
    QTest::newRow("one byte too many") << u"one byte too many"_s;
}

void TstProfile::refusesWhatIsNotARegularFile()
{
    QFETCH(QString, kind);

    // Naming the path after the row gives each kind a fresh place, which making links and FIFOs
    // needs. The slash in one row's name would otherwise point into a folder that does not exist.
    const QString path = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u'/', u'_') + u".INI"_s);
    QVERIFY2(makeNotAFile(path, kind), qPrintable(path));
    const QString expected =
        u"El fichero de configuración '%1' no es un fichero normal o es demasiado grande."_s.arg(path);
    // Every read is refused, not only the first one.
    for (int read = 0; read < 2; ++read) {
        try {
            LeerValorIni(path, u"S"_s, u"K"_s, kDefault);
            // Being refused is different from being missing: returning the default would hide a
            // wrong path from the administrator.
            QFAIL("read without an error");
        } catch (const DossavaError& error) {
            // The message names the path as it was passed in, also when that is a link.
            QCOMPARE(error.userMessage(), expected);
        }
    }
}

void TstProfile::readsRegularFileUpToTheLimit_data()
{
    QTest::addColumn<qsizetype>("size");

    QTest::newRow("small file") << qsizetype(16);
    // Together with the refused file of one byte more, this fixes the limit from both sides.
    QTest::newRow("exactly the limit") << qsizetype(maxSettingsFileSize);
}

void TstProfile::readsRegularFileUpToTheLimit()
{
    QFETCH(qsizetype, size);

    const QString target = dir_.filePath(u"sized.INI"_s);
    QVERIFY(writeFile(target, settingsOfSize(size)));
    // An installed copy reads its file through a link into /etc.
    const QString link = dir_.filePath(u"through-link.INI"_s);
    // The row before left its link here, and QFile::link() does not replace an existing one.
    // Removing a link leaves its target alone; on the first row there is nothing to remove and the
    // result does not matter.
    QFile::remove(link);
    QVERIFY(QFile::link(target, link));

    QCOMPARE(LeerValorIni(target, u"S"_s, u"K"_s, kDefault), u"v"_s);
    QCOMPARE(LeerValorIni(link, u"S"_s, u"K"_s, kDefault), u"v"_s);
}

void TstProfile::fileWithoutReadPermissionGivesDefault()
{
    const QString path = dir_.filePath(u"locked.INI"_s);
    QVERIFY(writeFile(path, "[S]\nK=secret\n"_ba));
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
    // Gives the owner access again on every way out, failed checks included. The object declared
    // after it is destroyed first.
    const auto restore = qScopeGuard([&] { QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });

    // Run as root, as CI does, the bits are only kept without root's capabilities.
    const WithoutRootsFileCapabilities unprivileged;
    // Checks the setup itself: if the file could still be opened, the comparison below would fail
    // without saying why.
    QVERIFY2(!QFile(path).open(QIODevice::ReadOnly), "a file without read permission can still be read");
    // A regular file that may not be read counts as absent and raises no error, unlike a FIFO or a
    // folder.
    QCOMPARE(LeerValorIni(path, u"S"_s, u"K"_s, kDefault), kDefault);
}

void TstProfile::rereadsFileOnEveryCall()
{
    const QString path = dir_.filePath(u"changing.INI"_s);

    QVERIFY(writeFile(path, "[S]\nK=1\n"_ba));
    QCOMPARE(LeerValorIni(path, u"S"_s, u"K"_s, kDefault), u"1"_s);

    // Same path and same size as before, so a cache that looks at the size alone would be caught
    // as well.
    QVERIFY(writeFile(path, "[S]\nK=2\n"_ba));
    QCOMPARE(LeerValorIni(path, u"S"_s, u"K"_s, kDefault), u"2"_s);

    // Once the file is gone the default comes back, not the last value read.
    QVERIFY(QFile::remove(path));
    QCOMPARE(LeerValorIni(path, u"S"_s, u"K"_s, kDefault), kDefault);
}

void TstProfile::readsSettingsFileOfRunningProgram()
{
    const QString path = settingsFilePath(QCoreApplication::applicationFilePath());
    QVERIFY(path.endsWith(u"/tst_profile.INI"_s));
    // The file would lie beside the test program, outside the temporary folder. Stopping here,
    // before the clean-up below is set up, keeps an existing file from being overwritten or
    // deleted.
    QVERIFY2(!QFile::exists(path), qPrintable(u"left over from an earlier run: "_s + path));

    // Without a path argument the file is the one that belongs to the running program.
    QCOMPARE(LeerValorIni(u"S"_s, u"K"_s, kDefault), kDefault);

    // Set up before writing, so that a partly written file is removed too.
    const auto cleanUp = qScopeGuard([&] { QFile::remove(path); });
    QVERIFY(writeFile(path, kCatalogue1252));
    // The section is asked for in lower case and the file is Windows-1252, so this covers decoding
    // and name matching on the default path.
    QCOMPARE(LeerValorIni(u"catálogo"_s, u"contraseña"_s, kDefault), u"señor"_s);
}

// Creates a QCoreApplication, which applicationFilePath() needs.
QTEST_GUILESS_MAIN(TstProfile)
#include "tst_profile.moc"
