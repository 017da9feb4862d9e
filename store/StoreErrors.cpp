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
