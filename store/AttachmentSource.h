#pragma once

#include <QByteArray>
#include <QtGlobal>

class TransferObserver;
class ValueSink;

// Where the bytes of an attached file come from for the commands that take
// them out (Descargar fichero, Abrir fichero): the current record's field,
// or a version of the entry the history keeps. The bytes are read only when
// a command asks for them.
class AttachmentSource {
public:
    // The size in bytes, asked of the server without reading the file; 0 for none.
    virtual qint64 dataSize() const = 0;
    // The whole file; empty when there is none (any more).
    virtual QByteArray asBytes() const = 0;
    // For a file on the server: reads it into `sink` on a worker and answers
    // true with the bytes read. For one held here: false, and asBytes() has it.
    virtual bool downloadTo(qint64 size, ValueSink& sink, TransferObserver* observer, qint64& received) const = 0;

protected:
    ~AttachmentSource() = default;
};
