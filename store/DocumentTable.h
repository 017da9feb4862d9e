#pragma once

#include "store/DbConnection.h"
#include "store/Field.h"
#include "store/RecordTable.h"

#include <functional>

// The `documentos` table: the record engine over the documents schema, with
// its six field objects under the names the window knows them by.
class DocumentTable : public RecordTable {
public:
    explicit DocumentTable(DbConnection& connection, QObject* parent = nullptr);

    Field& tTablacodigo;
    Field& tTablaficherodescripcion;
    Field& tTablaficherorutafisica;
    Field& tTablaficherocontenido;
    Field& tTablafechaalta;
    Field& tTablaobservacion;

    // Runs as soon as a new record has been started (the new-record rule).
    void setAfterInsert(std::function<void(DocumentTable&)> handler);
};

// The new-record rule: a new document is dated now, local time.
void stampCreationDate(DocumentTable& table);
