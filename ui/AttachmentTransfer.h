#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class AttachmentSource;
class TransferObserver;

// The step every command that takes the attachment out of the current record
// shares: the bytes are read (from the server, or from the edit when it
// changed them) only when the command is ready to use them, and held only
// while `use` runs. A large one kept on the server is read on a worker,
// reported to `progress` (the window's progress box, none for a caller with
// no window), and a cancel there stops the command (UserCancelled). `size`
// is what the field answered before; when the attachment is found gone by
// then, `use` is not called and the answer is false.
bool withAttachmentContent(const AttachmentSource& attachment, qint64 size,
                           const std::function<void(const QByteArray&)>& use, TransferObserver* progress);

// The same for "Descargar fichero": the attachment written to `target`. A
// large one kept on the server is written as it arrives and is never held
// whole here; `target` is replaced only once every byte is on disk, so a
// cancel or a failure leaves it as it was.
bool downloadAttachment(const AttachmentSource& attachment, qint64 size, const QString& target,
                        TransferObserver* progress);
