#include "ui/AttachmentTransfer.h"

#include "store/Field.h"
#include "ui/BusyIndicator.h"
#include "ui/LargeTransfer.h"
#include "ui/UiTexts.h"

bool withAttachmentContent(QWidget* window, const Field& attachment, qint64 size,
                           const std::function<void(const QByteArray&)>& use)
{
    const BusyIndicator busy(window, UiTexts::downloadingAttachment(), size > largeTransferBytes);
    const QByteArray content = attachment.asBytes();
    // Removed by someone else since the size was asked: nothing to use.
    if (content.isEmpty())
        return false;
    use(content);
    return true;
}
