/*
 * Attaches the record engine to the documents schema and binds six public references to its fields
 * by schema position, so callers reach a column without a lookup by name.
 */
#include "store/DocumentTable.h"

#include "store/DocumentosSchema.h"

DocumentTable::DocumentTable(DbConnection& connection, QObject* parent)
    : RecordTable(connection, DocumentosSchema::schema(), parent),
      tTablacodigo(field(DocumentosSchema::codigo)),
      tTablaficherodescripcion(field(DocumentosSchema::ficherodescripcion)),
      tTablaficherorutafisica(field(DocumentosSchema::ficherorutafisica)),
      tTablaficherocontenido(field(DocumentosSchema::ficherocontenido)),
      tTablafechaalta(field(DocumentosSchema::fechaalta)),
      tTablaobservacion(field(DocumentosSchema::observacion))
{
}

void DocumentTable::setAfterInsert(std::function<void(DocumentTable&)> handler)
{
    // An empty handler is passed on as empty; wrapped in the lambda it would count as set and
    // throw std::bad_function_call when run.
    if (!handler)
        return RecordTable::setAfterInsert({});
    RecordTable::setAfterInsert([this, handler = std::move(handler)] { handler(*this); });
}

void stampCreationDate(DocumentTable& table)
{
    table.tTablafechaalta.setAsDateTime(QDateTime::currentDateTime());
}
