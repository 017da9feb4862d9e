#include "store/StoreErrors.h"

namespace StoreErrors {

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

}
