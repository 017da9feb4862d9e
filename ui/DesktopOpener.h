#pragma once

#include <QUrl>

#include <functional>

// Hands a file to the desktop's own application for its type; false when
// nothing takes it. The window holds one, so tests can stand in for the desktop.
using DesktopOpener = std::function<bool(const QUrl&)>;

// The desktop's: its portal, or the first xdg-open on PATH.
bool openWithDesktop(const QUrl& url);
