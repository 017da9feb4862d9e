#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Far beyond any real settings file, yet small enough that a wrong path can
// never make start-up read without end.
inline constexpr qint64 maxSettingsFileSize = 1024 * 1024;

// Reads the whole settings file at path. Gives nullopt when there is no file
// to read: missing, a link that leads nowhere, no permission, a read error.
// Throws DossavaError when path names something other than a regular file of
// at most maxSettingsFileSize bytes (a device, a FIFO, a folder...), which
// would otherwise block start-up or fill the memory.
std::optional<QByteArray> readSettingsFile(const QString& path);
