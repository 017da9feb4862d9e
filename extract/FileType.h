#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The kinds of file the extractor reads, told by their first bytes; only
// HTML, which has no signature of its own, is also told by its name.
enum class FileFormat { Pdf, Zip, Html, PlainText, Image, Other };

struct FileType {
    FileFormat format = FileFormat::Other;
    // For an image, its format ("PNG"); for any other file without text, what it is.
    QString name;
};

// `fileName` is the file name of the stored path, possibly empty.
FileType detectFileType(QByteArrayView bytes, QStringView fileName);

