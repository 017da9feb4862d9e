/*
 * Builds, without throwing them, the DossavaError values that the store's code raises. Some pass
 * through sqlError, which adds the "SQL Error: " prefix and a numeric code; the others carry a
 * sentence alone. The code matters beyond the wording: isClientError reads it to tell a failure of
 * the connection from one of a statement, and onServer keeps it while it extends the message.
 */
#include "store/StoreErrors.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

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

// The library numbers its own errors from CR_MIN_ERROR to CR_MAX_ERROR, apart from the server's,
// so the range alone decides. An error made with sqlError's default number 0 falls outside it.
bool isClientError(const DossavaError& error)
{
    return error.serverErrorNumber() >= CR_MIN_ERROR && error.serverErrorNumber() <= CR_MAX_ERROR;
}

// To be called before anything else uses the connection: the next library call may replace the
// error read here.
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

// CR_SSL_CONNECTION_ERROR lies in the client library's range, so isClientError answers true here
// too.
DossavaError tlsRequired()
{
    // Worded as the library words the same refusal under "verificado".
    return sqlError(QStringLiteral("TLS/SSL error: SSL is required, but the server does not support it"),
                    CR_SSL_CONNECTION_ERROR);
}

// `position` counts from 1: for "a,,b" parseServerList passes 2. Both values go into one arg()
// call, so a "%1" typed in the list is shown as it is.
DossavaError emptyServerItem(const QString& list, int position)
{
    return DossavaError(
        QStringLiteral("El servidor número %1 de la lista '%2' está vacío (Servidor)").arg(QString::number(position), list));
}

// `item` is the whole item, not just its port: "db:70000" and "db:0" are both quoted in full.
DossavaError invalidServerPort(const QString& item)
{
    return DossavaError(QStringLiteral("'%1' no lleva un número de puerto válido (de 1 a 65535)").arg(item));
}

DossavaError unclosedServerBracket(const QString& item)
{
    return DossavaError(QStringLiteral("'%1' abre un corchete que no cierra").arg(item));
}

// Covers more than the name itself: "[::1]3307", where something other than ':' follows the
// bracket, ends here as well.
DossavaError invalidServerName(const QString& item)
{
    return DossavaError(QStringLiteral("'%1' no es un nombre de servidor válido").arg(item));
}

// The number is passed on unchanged, so isClientError gives the same answer for the new error as
// for the one it wraps.
DossavaError onServer(const DossavaError& error, const QString& serverLabel)
{
    return DossavaError(QStringLiteral("%1 (servidor %2)").arg(error.userMessage(), serverLabel),
                        error.serverErrorNumber());
}

// ER_UNKNOWN_COM_ERROR is a server number, so isClientError is false for it although the node
// cannot be used.
DossavaError nodeNotReady()
{
    // The server's own words for a node outside the working cluster.
    return sqlError(QStringLiteral("WSREP has not yet prepared node for application use"), ER_UNKNOWN_COM_ERROR);
}

// Carries number 0: nothing has failed on the connection, and isClientError must not report it as
// lost.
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

DossavaError tableChanged(const QString& tableName)
{
    return DossavaError(QStringLiteral("La tabla '%1' ha cambiado en el servidor mientras se leía; vuelva a "
                                       "intentarlo.").arg(tableName));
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

DossavaError deletionGone()
{
    return DossavaError(QStringLiteral("No se ha podido recuperar el documento: ya no está entre los documentos "
                                       "borrados (otro usuario puede haberlo recuperado)."));
}

}
