/*
 * Gives the text of a PDF held in memory, taking each page's own text layer first and a picture
 * read by OCR where that layer shows no letter or digit. The page loop appends both kinds to one
 * string and stops once it reaches the size limit. Whether any page had real text is tracked apart
 * from that string, and decides the verdict at the end.
 */
#include "extract/PdfText.h"

#include "common/TextExtraction.h"
#include "extract/ExtractTexts.h"
#include "extract/Ocr.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// OCR reads best at 300 dpi; a crafted page many metres wide is rendered
// coarser, so that no picture outgrows this many pixels.
constexpr int ocrDpi = 300;
constexpr double maxOcrPixels = 40e6;

void ignorePopplerMessage(const std::string&, void*) {}

QString pageText(const poppler::page& page)
{
    // An empty rectangle asks for the whole page.
    const std::vector<char> utf8 = page.text(poppler::rectf(), poppler::page::non_raw_non_physical_layout).to_utf8();
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

bool hasText(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

QString ocrPage(Ocr& ocr, const poppler::page& page)
{
    const poppler::rectf box = page.page_rect();
    // Square inches, from points of 1/72 inch; each side counts as at least one, so an empty box
    // cannot divide by zero. A page of 100 by 100 inches gives sqrt(40e6 / 10000), about 63 dpi,
    // while A4 stays at 300.
    const double inches = std::max(1.0, box.width() / 72.0) * std::max(1.0, box.height() / 72.0);
    const double dpi = std::min<double>(ocrDpi, std::sqrt(maxOcrPixels / inches));
    poppler::page_renderer renderer;
    // One byte a pixel, the layout readGrey() expects.
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    poppler::image picture = renderer.render_page(&page, dpi, dpi);
    if (!picture.is_valid())
        return {};
    return ocr.readGrey(reinterpret_cast<const unsigned char*>(picture.const_data()), picture.width(),
                        picture.height(), picture.bytes_per_row(), int(dpi));
}

}

ExtractedText pdfText(QByteArrayView bytes, Ocr* ocr)
{
    // Poppler reports what it repairs on stderr; nobody reads that here.
    poppler::set_debug_error_function(&ignorePopplerMessage, nullptr);
    const std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(bytes.data(), int(bytes.size())));
    if (!document)
        return ExtractedText::unreadable(ExtractTexts::damagedPdf());
    if (document->is_locked())
        return ExtractedText::unreadable(ExtractTexts::encryptedPdf());

    const qsizetype limit = qsizetype(TextExtraction::maxTextBytes);
    QString text;
    bool anyText = false;
    int ocrPages = 0;
    const int pages = document->pages();
    // The limit is tested between pages, so the last page is kept whole and may pass it.
    for (int number = 0; number < pages && text.size() < limit; ++number) {
        const std::unique_ptr<poppler::page> page(document->create_page(number));
        if (!page)
            continue;
        QString onPage = pageText(*page);
        if (!hasText(onPage) && ocr && ocrPages < maxOcrPages) {
            // Attempts count, even those that find nothing.
            ++ocrPages;
            onPage = ocrPage(*ocr, *page);
        }
        // The string itself cannot tell: blank pages add newlines to it.
        anyText = anyText || hasText(onPage);
        text += onPage;
        text += u'\n';
    }
    if (!anyText)
        return ocr ? ExtractedText::noText(ExtractTexts::pdfWithoutText())
                   : ExtractedText::needsOcr(ExtractTexts::pdfWithoutText());
    return ExtractedText::of(text);
}
