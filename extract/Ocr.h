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
//
// Tesseract and Leptonica are loaded only when OCR is asked for: linked to
// the extractor, their libraries and static set-up cost every start about
// 7 ms, more than reading a small PDF's text.
class Ocr {
public:
    // Loads the libraries, once; false when they are not installed. The
    // extractor calls it before its sandbox shuts it in.
    static bool loadLibraries();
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
    explicit Ocr(tesseract::TessBaseAPI* api);
    QString takeText();

    tesseract::TessBaseAPI* api_;
};
