#include "ui/ApplicationIdentity.h"

#include "ui/UiTexts.h"

#include <QGuiApplication>

void setApplicationIdentity()
{
    // The class name of every window (WM_CLASS). No display name is set: Qt
    // would append it to every window's caption on X11 and Wayland
    // ("Confirm — Velorin Dossava"), and each window shows its own caption only.
    QGuiApplication::setApplicationName(UiTexts::applicationTitle());
    // Lets desktops match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.velorin.Dossava"));
}
