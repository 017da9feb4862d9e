#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <algorithm>

// Bytes handed out a piece at a time, so that a value can be sent while it
// is read and is never held whole. Errors carry the user's message.
class PieceSource {
public:
    virtual ~PieceSource() = default;
    // How many bytes it expects to hand out.
    virtual qint64 size() const = 0;
    // The next piece of at most `most` bytes, valid until the next call;
    // empty at the end.
    virtual QByteArrayView next(qsizetype most) = 0;
    // From the first byte again.
    virtual void rewind() = 0;
};

// The bytes of an array already in memory, handed out without a copy.
class BytesInPieces : public PieceSource {
public:
    explicit BytesInPieces(QByteArrayView bytes) : bytes_(bytes) {}
    qint64 size() const override { return bytes_.size(); }
    QByteArrayView next(qsizetype most) override
    {
        const QByteArrayView piece = bytes_.sliced(offset_, std::min(most, bytes_.size() - offset_));
        offset_ += piece.size();
        return piece;
    }
    void rewind() override { offset_ = 0; }

private:
    QByteArrayView bytes_;
    qsizetype offset_ = 0;
};
