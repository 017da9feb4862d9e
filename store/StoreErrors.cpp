#include "store/StoreErrors.h"

#include <errmsg.h>
#include <mysql.h>

namespace StoreErrors {

namespace {

DossavaError rowGone(const QString& failure)
{
    return DossavaError(failure + QStringLiteral("no se encuentra en el servidor (otro usuario puede haberlo borrado "
                                                 "o cambiado)."));
}

}

DossavaError sqlError(const QString& message, unsigned errorNumber)
{
    return DossavaError(QStringLiteral("SQL Error: %1").arg(message), errorNumber);
}

DossavaError sqlError(MYSQL* connection)
{
    return sqlError(QString::fromUtf8(mysql_error(connection)), mysql_errno(connection));
}

DossavaError sqlError(MYSQL_STMT* statement)
{
    return sqlError(QString::fromUtf8(mysql_stmt_error(statement)), mysql_stmt_errno(statement));
}

DossavaError outOfMemory()
{
    return sqlError(QStringLiteral("Out of memory"));
}

DossavaError tlsRequired()
{
    // Worded as the library words the same refusal under "verificado".
    return sqlError(QStringLiteral("TLS/SSL error: SSL is required, but the server does not support it"),
                    CR_SSL_CONNECTION_ERROR);
}

DossavaError invalidTlsMode(const QString& text)
{
    return DossavaError(
        QStringLiteral("'%1' no es un valor válido para TLS (preferido, requerido o verificado)").arg(text));
}

DossavaError valueTooLarge(qint64 size, qint64 limit)
{
    return sqlError(QStringLiteral("Un valor del registro ocupa %1 bytes y el servidor admite como máximo %2 bytes "
                                   "por valor (max_allowed_packet). Reduzca el fichero adjunto o pida al "
                                   "administrador que aumente ese límite")
                        .arg(size)
                        .arg(limit));
}

DossavaError closedDataset()
{
    return DossavaError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

DossavaError emptyDataset()
{
    return DossavaError(QStringLiteral("Cannot perform this operation on an empty dataset"));
}

DossavaError notEditing()
{
    return DossavaError(QStringLiteral("Dataset not in edit or insert mode"));
}

DossavaError fieldNotFound(const QString& fieldName)
{
    return DossavaError(QStringLiteral("Field '%1' not found").arg(fieldName));
}

DossavaError typeMismatch(const QString& fieldName, const QString& expected, const QString& actual)
{
    return DossavaError(QStringLiteral("Type mismatch for field '%1', expecting: %2 actual: %3")
                            .arg(fieldName, expected, actual));
}

DossavaError invalidDateTime(const QString& text)
{
    return DossavaError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

DossavaError rowToStoreGone()
{
    return rowGone(QStringLiteral("No se ha podido guardar el registro: "));
}

DossavaError rowToDeleteGone()
{
    return rowGone(QStringLiteral("No se ha podido borrar el registro: "));
}

DossavaError rowToDownloadGone()
{
    return rowGone(QStringLiteral("No se ha podido descargar el fichero: el registro "));
}

}
