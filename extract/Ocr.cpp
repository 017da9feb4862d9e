#include "extract/Ocr.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <cstring>

namespace {

// Scanners write 200 to 600 dpi; a file that says nothing is taken as 300,
// which is what Tesseract reads best.
constexpr int assumedDpi = 300;

struct PixDeleter {
    void operator()(Pix* pix) const noexcept { pixDestroy(&pix); }
};
using PixHandle = std::unique_ptr<Pix, PixDeleter>;

QString takeText(tesseract::TessBaseAPI& api)
{
    // GetUTF8Text hands over a buffer of its own, freed with delete[].
    const std::unique_ptr<char[]> text(api.GetUTF8Text());
    return text ? QString::fromUtf8(text.get()) : QString();
}

}

Ocr::Ocr() : api_(std::make_unique<tesseract::TessBaseAPI>()) {}

Ocr::~Ocr()
{
    api_->End();
}

std::unique_ptr<Ocr> Ocr::load()
{
    std::unique_ptr<Ocr> ocr(new Ocr);
    // The data folder Debian's packages install into.
    if (ocr->api_->Init(nullptr, "spa+eng", tesseract::OEM_DEFAULT) != 0)
        return nullptr;
    return ocr;
}

std::optional<QString> Ocr::readImageFile(QByteArrayView bytes)
{
    PixHandle pix(pixReadMem(reinterpret_cast<const l_uint8*>(bytes.data()), size_t(bytes.size())));
    if (!pix)
        return std::nullopt;
    if (pixGetXRes(pix.get()) < 70)
        pixSetResolution(pix.get(), assumedDpi, assumedDpi);
    api_->SetImage(pix.get());
    return takeText(*api_);
}

QString Ocr::readGrey(const unsigned char* pixels, int width, int height, int stride, int dpi)
{
    api_->SetImage(pixels, width, height, 1, stride);
    api_->SetSourceResolution(dpi);
    return takeText(*api_);
}
