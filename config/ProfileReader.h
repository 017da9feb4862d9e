#pragma once

#include <QString>

#include <optional>

// Looks a value up in settings-file text with the rules of the Windows
// GetPrivateProfileString call the original program relied on, so that a file
// written for it gives the same answers here. Returns nullopt when the section
// or the key is absent; a key that is present with nothing after "=" gives an
// empty string.
std::optional<QString> findProfileValue(const QString& text, const QString& section,
                                        const QString& key);
