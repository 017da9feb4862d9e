#include "common/LaunchableTypes.h"

#include <QMimeDatabase>
#include <QStringList>

namespace {

const QStringList& runnableTypes()
{
    static const QStringList types{
        QStringLiteral("application/x-desktop"),
        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),
        QStringLiteral("application/x-pie-executable"),
        QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-ms-dos-executable"),
        QStringLiteral("application/vnd.microsoft.portable-executable"),
        QStringLiteral("application/x-msdownload"),
        // Windows installers and batch files, run by Wine where it is
        // installed; Java archives, run by the Java runtime.
        QStringLiteral("application/x-msi"),
        QStringLiteral("application/x-bat"),
        QStringLiteral("application/x-java-archive"),
    };
    return types;
}

bool isRunnable(const QMimeType& type)
{
    for (const QString& runnable : runnableTypes())
        if (type.inherits(runnable))
            return true;
    return false;
}

// Every reading of the file's type the desktop might make.
QList<QMimeType> candidateTypes(const QString& fileName, const QByteArray& content)
{
    const QMimeDatabase database;
    QList<QMimeType> types = database.mimeTypesForFileName(fileName);
    types << database.mimeTypeForData(content) << database.mimeTypeForFileNameAndData(fileName, content);
    return types;
}

}

QString launchableType(const QString& fileName, const QByteArray& content)
{
    const QList<QMimeType> types = candidateTypes(fileName, content);
    for (const QMimeType& type : types)
        if (isRunnable(type))
            return type.name();
    // Without the shared MIME database nothing can be told apart, and
    // nothing is handed over.
    if (!QMimeDatabase().mimeTypeForName(QStringLiteral("application/x-executable")).isValid())
        return types.constLast().name();
    return QString();
}
