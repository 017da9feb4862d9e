/*
 * Turns a document's name, date, path and content into one row sent over a worker's connection.
 * columnsOf() first copies what the table knows into a plain struct, from which the constructor
 * builds the INSERT. Each insert() then binds four values to it, and the caller ends it with
 * commit() or rollback().
 */
#include "store/NewDocuments.h"

#include "common/CodePoints.h"
#include "store/DocumentTable.h"
#include "store/Field.h"
#include "store/SqlTable.h"
#include "store/StoreErrors.h"

#include <mysql.h>

namespace {

// A `length` of 0 or less means no limit. Cutting comes before the UTF-8 conversion, so the limit
// counts code points, not bytes: with 3, "añob" gives "año", 4 bytes.
QByteArray cut(const QString& text, int length)
{
    return (length > 0 ? leftCodePoints(text, length).toString() : text).toUtf8();
}

}

NewDocuments::Columns NewDocuments::columnsOf(DocumentTable& table)
{
    const auto columnOf = [&table](const Field& field) { return table.columns()[size_t(field.columnIndex())]; };
    return {table.tableName(),
            columnOf(table.tTablaficherodescripcion),
            columnOf(table.tTablafechaalta),
            columnOf(table.tTablaficherorutafisica),
            columnOf(table.tTablaficherocontenido),
            table.tTablaficherodescripcion.maxLength(),
            table.tTablaficherorutafisica.maxLength()};
}

NewDocuments::NewDocuments(st_mysql* worker, Columns columns, qint64 maxAllowedPacket, TransferObserver* observer)
    : worker_(worker), columns_(std::move(columns))
{
    // This order is the one insert() binds its values in; change both together. `columns` has been
    // moved from by now, hence `columns_`.
    const std::vector<ColumnInfo> inserted{columns_.name, columns_.created, columns_.path, columns_.content};
    const QByteArray sql = SqlTable(worker_, columns_.tableName, inserted).insertInto({0, 1, 2, 3});
    statement_ = std::make_unique<PreparedStatement>(worker_, sql, maxAllowedPacket);
    statement_->setObserver(observer);
}

void NewDocuments::insert(const QString& name, const QDateTime& created, const QString& path, PieceSource* content)
{
    statement_->execute({
        {CellValue::of(cut(name, columns_.nameLength)), false},
        {CellValue::of(Field::serverDateTimeText(created, columns_.created)), false},
        {CellValue::of(cut(path, columns_.pathLength)), false},
        {CellValue::null(), columns_.content.isBinary(), content},
    });
}

void NewDocuments::commit()
{
    // Nonzero means the commit failed.
    if (mysql_commit(worker_))
        throw StoreErrors::sqlError(worker_);
}

void NewDocuments::rollback() noexcept
{
    mysql_rollback(worker_);
}
