#pragma once

#include <QByteArray>

#include <cstdint>
#include <mysql.h>
#include <vector>

namespace bench {

// A generated catalogue. Every entry is a pure function of (seed, index,
// shape), so a catalogue filled in stages is the same as one filled at once.
class Catalogue {
public:
    static constexpr qint64 maxAttachment = 8 * 1024 * 1024;

    Catalogue(int entries, qint64 totalAttachmentBytes, std::uint64_t seed);

    int entries() const { return int(sizes_.size()); }
    qint64 attachmentSize(int index) const { return sizes_[size_t(index)]; }
    qint64 attachmentBytes(int from, int to) const;

    QByteArray description(int index) const;
    QByteArray path(int index) const;
    QByteArray creationDate(int index) const;
    // Null (isNull() true) for entries that have no remark.
    QByteArray remark(int index) const;
    // Zero-size attachments are stored as NULL, as the program does.
    void attachment(int index, QByteArray& into) const;

    // Inserts entries [from, to) with codigo = index + 1.
    void fill(MYSQL* mysql, int from, int to) const;

private:
    std::uint64_t mix(int index, std::uint64_t salt) const;

    std::uint64_t seed_;
    std::vector<qint64> sizes_;
};

// Fills `into` with `size` bytes of noise that no compression would shrink.
void noise(QByteArray& into, qint64 size, std::uint64_t seed);

}
