#include "config/SettingsFile.h"

#include "common/DossavaError.h"
#include "common/RegularFile.h"

std::optional<QByteArray> readSettingsFile(const QString& path)
{
    auto result = RegularFile::read(path, maxSettingsFileSize);
    if (QByteArray* content = std::get_if<QByteArray>(&result))
        return std::move(*content);
    switch (std::get<RegularFile::Failure>(result).problem) {
    case RegularFile::Problem::NotRegular:
    case RegularFile::Problem::TooLarge:
        throw DossavaError(
            QStringLiteral("El fichero de configuración '%1' no es un fichero normal o es demasiado grande.").arg(path));
    case RegularFile::Problem::CannotOpen:
    case RegularFile::Problem::ReadError:
        break;
    }
    // No file to read: the defaults apply.
    return std::nullopt;
}
