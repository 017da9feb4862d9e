#pragma once

#include "common/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <variant>

// Reading a whole file that must be a regular file of bounded size, so that a
// device, a FIFO or a huge file named by mistake never blocks the program or
// fills its memory. Each caller words the failures for its own user.
namespace RegularFile {

enum class Problem {
    CannotOpen, // missing, no permission, a link that leads nowhere, fstat failed
    NotRegular, // a device, FIFO, socket or folder
    TooLarge,   // over the limit, before or while reading
    ReadError,
};

struct Failure {
    Problem problem;
    // With TooLarge: the size found (at least limit + 1).
    qint64 size = 0;
};

// A regular file opened for reading, with its size when it was opened.
struct OpenedFile {
    FileDescriptor descriptor;
    qint64 size = 0;
};

// The file at `path` opened when it is a regular file of at most `maxSize`
// bytes (any size when 0), checked on the opened descriptor, so the file
// cannot be swapped between the check and the reads.
std::variant<OpenedFile, Failure> open(const QString& path, qint64 maxSize);

// The whole file at `path` when it is a regular file of at most `maxSize`
// bytes (any size when 0). The type and size are checked on the opened
// descriptor, so the file cannot be swapped between the check and the read,
// and a file that grows while it is read is still held to the limit.
std::variant<QByteArray, Failure> read(const QString& path, qint64 maxSize);

}
