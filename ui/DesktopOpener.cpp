/*
 * Passes the URL to Qt's desktop services and returns their answer.
 */
#include "ui/DesktopOpener.h"

#include <QDesktopServices>

bool openWithDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}
