/*
 * Names the folder that holds an entry's opened copy and puts the attachment there once its type
 * has been checked.
 */
#include "ui/AttachmentOpening.h"

#include "common/LaunchableTypes.h"
#include "common/OpenedCopies.h"
#include "common/SafeFileName.h"
#include "ui/UiTexts.h"

namespace AttachmentOpening {

QString entryFolder(const QString& code)
{
    return code.isEmpty() ? QStringLiteral("registro-nuevo") : safeFileName(QStringLiteral("registro-") + code);
}

QString privateCopy(const QString& entryFolder, const QString& fileName, const QByteArray& content)
{
    // The check comes before the store, so a refused file leaves no copy behind.
    const QString runnable = launchableType(fileName, content);
    if (!runnable.isEmpty())
        throw UiTexts::refusedToOpen(fileName, runnable);
    return OpenedCopies::store(entryFolder, fileName, content);
}

}
