#pragma once

#include <QByteArray>

#include <functional>

class Field;
class QWidget;

// The step every command that takes the attachment out of the current record
// shares: the bytes are read (from the server, or from the edit when it
// changed them) only when the command is ready to use them, under the busy
// box when they are large, and held only while `use` runs. `size` is what
// the field answered before; when the attachment is found gone by then,
// `use` is not called and the answer is false.
bool withAttachmentContent(QWidget* window, const Field& attachment, qint64 size,
                           const std::function<void(const QByteArray&)>& use);
