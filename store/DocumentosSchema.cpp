#include "store/DocumentosSchema.h"

namespace DocumentosSchema {

namespace {

// The name and path are cut at the length of their columns in
// scripts/documentos.sql, before the server would refuse them.
constexpr int textLength = 255;

TableSchema documentos()
{
    TableSchema table{QStringLiteral("documentos"), std::vector<FieldSchema>(fieldCount)};
    std::vector<FieldSchema>& fields = table.fields;
    // A document is found again by everything the user sees of it but its
    // remarks. The remarks are shown and read whole; the attachment stays on
    // the server until a command needs it. Find searches the name, the
    // remarks and the path.
    fields[codigo] = {.name = QStringLiteral("codigo"), .kind = ColumnKind::LargeInt, .relocates = true};
    fields[ficherodescripcion] = {.name = QStringLiteral("ficherodescripcion"), .kind = ColumnKind::String,
                                  .relocates = true, .maxLength = textLength, .searched = true};
    fields[ficherorutafisica] = {.name = QStringLiteral("ficherorutafisica"), .kind = ColumnKind::String,
                                 .relocates = true, .maxLength = textLength, .searched = true};
    fields[ficherocontenido] = {.name = QStringLiteral("ficherocontenido"), .kind = ColumnKind::Blob,
                                .staysOnServer = true};
    fields[fechaalta] = {.name = QStringLiteral("fechaalta"), .kind = ColumnKind::DateTime, .relocates = true};
    fields[observacion] = {.name = QStringLiteral("observacion"), .kind = ColumnKind::Memo, .searched = true};
    return table;
}

}

const TableSchema& schema()
{
    static const TableSchema table = documentos();
    return table;
}

}
