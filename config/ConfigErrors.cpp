/*
 * Builds the error objects for settings that cannot be used and returns them, so the throw itself
 * stays in the code that found the problem.
 */
#include "config/ConfigErrors.h"

namespace ConfigErrors {

DossavaError notAnInteger(const QString& text)
{
    return DossavaError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

DossavaError notAPort(const QString& text)
{
    return DossavaError(QStringLiteral("'%1' no es un número de puerto válido (de 0 a 65535)").arg(text));
}

DossavaError invalidTlsMode(const QString& text)
{
    return DossavaError(
        QStringLiteral("'%1' no es un valor válido para TLS (preferido, requerido o verificado)").arg(text));
}

DossavaError invalidYesNo(const QString& key, const QString& text)
{
    // The two-argument arg fills both places in one pass, so a value that itself contains "%2" is
    // quoted as typed.
    return DossavaError(QStringLiteral("'%1' no es un valor válido para %2 (sí o no)").arg(text, key));
}

DossavaError unusableSettingsFile(const QString& path)
{
    return DossavaError(
        QStringLiteral("El fichero de configuración '%1' no es un fichero normal o es demasiado grande.").arg(path));
}

}
