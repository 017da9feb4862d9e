/*
 * Fills the connection settings from one section through a single local reader that fixes the file
 * and the section. Defaults are given as text, so they pass through the same converters as values
 * from the file.
 */
#include "config/ConnectionSettingsFile.h"

#include "config/IntegerText.h"
#include "config/LeerValorIni.h"
#include "config/TlsModeText.h"
#include "config/YesNoText.h"

void readConnectionSettings(const QString& settingsFile, ConnectionSettings& settings)
{
    const QString section = QStringLiteral("BD");
    const auto read = [&](const QString& key, const QString& defaultValue) {
        return LeerValorIni(settingsFile, section, key, defaultValue);
    };
    settings.hostName = read(QStringLiteral("Servidor"), QStringLiteral("127.0.0.1"));
    // "Puerto=" with nothing after it yields empty text, not the default, and textToPort throws on
    // it.
    settings.port = textToPort(read(QStringLiteral("Puerto"), QString::number(defaultServerPort)));
    settings.database = read(QStringLiteral("Catálogo"), QStringLiteral("dossava"));
    settings.user = read(QStringLiteral("Usuario"), QStringLiteral("root"));
    settings.password = read(QStringLiteral("Contraseña"), QString());
    settings.tls = tlsModeFromText(read(QStringLiteral("TLS"), QStringLiteral("preferido")));
    settings.caFile = read(QStringLiteral("CA"), QString());
    // Named once because the key is needed both for the lookup and in the error message.
    const QString compression = QStringLiteral("Compresión");
    settings.compression = yesNoFromText(compression, read(compression, QStringLiteral("no")));
}
