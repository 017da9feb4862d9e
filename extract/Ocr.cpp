/*
 * Binds Tesseract's and Leptonica's C functions at run time into one table, made once per process
 * and shared by the calls here. load() needs that table before it can create an engine, and the
 * Ocr it returns owns the engine until destroyed. Both read methods hand their picture to this
 * engine and then call takeText(), which runs the recognition, so each read replaces the picture
 * before it.
 */
#include "extract/Ocr.h"

#include <leptonica/allheaders.h>
#include <tesseract/capi.h>

#include <dlfcn.h>

namespace {

// Scanners write 200 to 600 dpi; a file that says nothing is taken as 300,
// which is what Tesseract reads best.
constexpr int assumedDpi = 300;

// The functions of Tesseract's C interface, and of Leptonica (which
// Tesseract loads with it), that reading a picture takes.
struct OcrLibrary {
    // Inside decltype a function only lends its type from the header, so these lines need no link
    // to either library.
    decltype(&TessBaseAPICreate) create = nullptr;
    decltype(&TessBaseAPIInit3) init = nullptr;
    decltype(&TessBaseAPIEnd) end = nullptr;
    decltype(&TessBaseAPIDelete) destroy = nullptr;
    decltype(&TessBaseAPISetImage) setImage = nullptr;
    decltype(&TessBaseAPISetImage2) setPix = nullptr;
    decltype(&TessBaseAPISetSourceResolution) setResolution = nullptr;
    decltype(&TessBaseAPIGetUTF8Text) utf8Text = nullptr;
    decltype(&TessDeleteText) deleteText = nullptr;
    decltype(&::pixReadMem) readPix = nullptr;
    decltype(&::pixDestroy) destroyPix = nullptr;
    decltype(&::pixGetXRes) pixXResolution = nullptr;
    decltype(&::pixSetResolution) setPixResolution = nullptr;
};

template <typename Function>
bool resolve(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null when the libraries are missing. Never unloaded: Tesseract keeps
// state of its own for the life of the process.
const OcrLibrary* loadedLibrary()
{
    // The outcome is kept either way: after a failed attempt, later calls return null without
    // trying again.
    static const std::optional<OcrLibrary> loaded = []() -> std::optional<OcrLibrary> {
        // RTLD_NOW resolves the library's functions here, so a missing one fails the load instead
        // of ending the process midway through a picture.
        void* library = dlopen(DOSSAVA_TESSERACT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return std::nullopt;
        OcrLibrary l;
        // All or nothing: && stops at the first missing symbol and the partial table is dropped,
        // so callers need not test single pointers.
        const bool all = resolve(library, "TessBaseAPICreate", l.create) &&
                         resolve(library, "TessBaseAPIInit3", l.init) && resolve(library, "TessBaseAPIEnd", l.end) &&
                         resolve(library, "TessBaseAPIDelete", l.destroy) &&
                         resolve(library, "TessBaseAPISetImage", l.setImage) &&
                         resolve(library, "TessBaseAPISetImage2", l.setPix) &&
                         resolve(library, "TessBaseAPISetSourceResolution", l.setResolution) &&
                         resolve(library, "TessBaseAPIGetUTF8Text", l.utf8Text) &&
                         resolve(library, "TessDeleteText", l.deleteText) &&
                         resolve(library, "pixReadMem", l.readPix) &&
                         resolve(library, "pixDestroy", l.destroyPix) &&
                         resolve(library, "pixGetXRes", l.pixXResolution) &&
                         resolve(library, "pixSetResolution", l.setPixResolution);
        return all ? std::optional<OcrLibrary>(l) : std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

const OcrLibrary& library()
{
    // An Ocr exists only once load() found the libraries.
    return *loadedLibrary();
}

struct PixDeleter {
    void operator()(Pix* pix) const noexcept { library().destroyPix(&pix); }
};
using PixHandle = std::unique_ptr<Pix, PixDeleter>;

}

bool Ocr::loadLibraries()
{
    return loadedLibrary() != nullptr;
}

Ocr::Ocr(TessBaseAPI* api) : api_(api) {}

Ocr::~Ocr()
{
    library().end(api_);
    library().destroy(api_);
}

std::unique_ptr<Ocr> Ocr::load()
{
    if (!loadLibraries())
        return nullptr;
    TessBaseAPI* api = library().create();
    if (!api)
        return nullptr;
    // Owned before init runs, so that a failed init also goes through ~Ocr() and frees the engine.
    std::unique_ptr<Ocr> ocr(new Ocr(api));
    // The data folder Debian's packages install into.
    if (library().init(api, nullptr, "spa+eng") != 0)
        return nullptr;
    return ocr;
}

QString Ocr::takeText()
{
    char* text = library().utf8Text(api_);
    if (!text)
        return {};
    // Copied first: the buffer is Tesseract's and has to go back through its own deleteText.
    QString read = QString::fromUtf8(text);
    library().deleteText(text);
    return read;
}

std::optional<QString> Ocr::readImageFile(QByteArrayView bytes)
{
    PixHandle pix(library().readPix(reinterpret_cast<const l_uint8*>(bytes.data()), size_t(bytes.size())));
    if (!pix)
        return std::nullopt;
    // Done before setPix, because the engine takes the resolution from the picture: 0 becomes 300,
    // 72 stays 72.
    if (library().pixXResolution(pix.get()) < 70)
        library().setPixResolution(pix.get(), assumedDpi, assumedDpi);
    library().setPix(api_, pix.get());
    // A picture without text gives an empty string, not nullopt; pix lives until recognition is
    // over.
    return takeText();
}

QString Ocr::readGrey(const unsigned char* pixels, int width, int height, int stride, int dpi)
{
    library().setImage(api_, pixels, width, height, 1, stride);
    // Has to follow setImage, since the resolution applies to the picture already set.
    library().setResolution(api_, dpi);
    return takeText();
}
