/*
 * Reads the settings file under a size limit and sorts the failures into those that stop the
 * program's reading with an error and those that count as having no file.
 */
#include "config/SettingsFile.h"

#include "common/RegularFile.h"
#include "config/ConfigErrors.h"

std::optional<QByteArray> readSettingsFile(const QString& path)
{
    auto result = RegularFile::read(path, maxSettingsFileSize);
    // Moved out of the variant, which spares a copy.
    if (QByteArray* content = std::get_if<QByteArray>(&result))
        return std::move(*content);
    switch (std::get<RegularFile::Failure>(result).problem) {
    case RegularFile::Problem::NotRegular:
    case RegularFile::Problem::TooLarge:
        throw ConfigErrors::unusableSettingsFile(path);
    case RegularFile::Problem::CannotOpen:
    case RegularFile::Problem::ReadError:
        break;
    }
    // No file to read: the defaults apply.
    return std::nullopt;
}
