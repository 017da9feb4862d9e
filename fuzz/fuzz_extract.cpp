// Attached files come from anywhere, so the extractor must survive any bytes
// at all, whatever name they were stored under. Besides "no crash", this
// checks what must hold of every text it stores: bounded, valid UTF-8, tidy.
// OCR is left out: it reads pictures, not structure, and takes seconds.

#include "FuzzCheck.h"

#include "common/TextExtraction.h"
#include "extract/PlainText.h"
#include "extract/TextExtraction.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

void checkStoredText(const QByteArray& text)
{
    FUZZ_CHECK(text.size() <= TextExtraction::maxTextBytes, "the text stored is bounded");
    FUZZ_CHECK(QString::fromUtf8(text).toUtf8() == text, "the text stored is valid UTF-8");
    FUZZ_CHECK(!text.startsWith(' ') && !text.startsWith('\n') && !text.endsWith(' ') && !text.endsWith('\n'),
               "no blanks at the ends");
    FUZZ_CHECK(!text.contains("  ") && !text.contains("\n\n\n") && !text.contains(" \n") && !text.contains("\n "),
               "runs of blanks are one");
    for (char byte : text) {
        const auto c = static_cast<unsigned char>(byte);
        FUZZ_CHECK(c >= 0x20 || c == '\n', "no control characters but line breaks");
    }
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The name only tells HTML apart; the rest is told by the bytes.
    for (const char* name : {"", "nota.txt", "pagina.html"}) {
        const ExtractedText extracted = extractText(bytes, QString::fromLatin1(name), false);
        if (extracted.kind == ExtractedText::Kind::Text)
            checkStoredText(tidiedText(extracted.text));
        else
            FUZZ_CHECK(!extracted.text.isEmpty(), "a file without text says what it is");
    }
    // Text that is text in some encoding decodes to at least a character a unit.
    if (textEncodingOf(bytes) == TextEncoding::Utf8 && !bytes.startsWith("\xEF\xBB\xBF"))
        FUZZ_CHECK(decodeTextFile(bytes).size() <= bytes.size(), "UTF-8 never grows when decoded");
    return 0;
}
