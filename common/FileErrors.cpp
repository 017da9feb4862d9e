/*
 * Builds the errors and returns them for the caller to throw. The server error number stays 0 in
 * all of them, since none comes from the server.
 */
#include "common/FileErrors.h"

namespace FileErrors {

DossavaError cannotOpen(const QString& path)
{
    // The path goes in with a single arg() call, so a "%1" inside the path itself is left as it
    // is.
    return DossavaError(QStringLiteral("Cannot open file %1").arg(path));
}

DossavaError cannotCreate(const QString& path)
{
    return DossavaError(QStringLiteral("Cannot create file %1").arg(path));
}

DossavaError notAttachable(const QString& path)
{
    return DossavaError(QStringLiteral("No se puede adjuntar '%1': no es un fichero normal.").arg(path));
}

DossavaError notPrivateFolder(const QString& path)
{
    return DossavaError(
        QStringLiteral("La carpeta '%1' no es una carpeta privada de este usuario: no se deja ninguna copia en ella.")
            .arg(path));
}

DossavaError streamRead()
{
    return DossavaError(QStringLiteral("Stream read error"));
}

DossavaError streamWrite()
{
    return DossavaError(QStringLiteral("Stream write error"));
}

}
