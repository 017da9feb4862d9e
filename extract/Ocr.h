#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>

namespace tesseract {
class TessBaseAPI;
}

// Text read from pictures by Tesseract, in Spanish and English. Loading the
// languages takes a good second, so one reader serves a whole file.
class Ocr {
public:
    // Nothing when Tesseract or its Spanish and English data are missing.
    static std::unique_ptr<Ocr> load();
    ~Ocr();
    Ocr(const Ocr&) = delete;
    Ocr& operator=(const Ocr&) = delete;

    // An image file (PNG, JPEG, TIFF, GIF, BMP, WebP); nothing when it cannot be decoded.
    std::optional<QString> readImageFile(QByteArrayView bytes);
    // An 8-bit grey picture, `dpi` dots per inch, rows `stride` bytes apart.
    QString readGrey(const unsigned char* pixels, int width, int height, int stride, int dpi);

private:
    Ocr();
    std::unique_ptr<tesseract::TessBaseAPI> api_;
};
