#pragma once

#include <QSaveFile>
#include <QString>
#include <QTemporaryFile>

#include <memory>

// A file written a piece at a time that takes the place of `path` only at
// commit(). Dropped before that, it leaves `path` exactly as it was and no
// temporary file behind. Errors carry the user's message: "Cannot create
// file %s" when the file cannot be made, "Stream write error" when a write
// fails. Used from one thread at a time.
class StreamedFile {
public:
    explicit StreamedFile(const QString& path);
    StreamedFile(const StreamedFile&) = delete;
    StreamedFile& operator=(const StreamedFile&) = delete;

    void append(const char* bytes, qint64 size);
    // Every byte on disk, short of putting the file in place.
    void flush();
    void commit();

private:
    void copyOverTarget();

    QString path_;
    QSaveFile file_;
    // Where the folder allows no new file next to the target, the bytes wait
    // in the temporary folder and are copied over the target at commit().
    std::unique_ptr<QTemporaryFile> aside_;
};
