#include "store/DocumentosSchema.h"

namespace DocumentosSchema {

const TableSchema& schema()
{
    // A document is found again by everything the user sees of it but its
    // remarks. The remarks are shown and read whole; the attachment stays on
    // the server until a command needs it.
    static const TableSchema documentos{
        QStringLiteral("documentos"),
        {
            // name, kind, relocates, stays on the server; in the order of FieldPosition
            {QStringLiteral("codigo"), ColumnKind::LargeInt, true, false},
            {QStringLiteral("ficherodescripcion"), ColumnKind::String, true, false},
            {QStringLiteral("ficherorutafisica"), ColumnKind::String, true, false},
            {QStringLiteral("ficherocontenido"), ColumnKind::Blob, false, true},
            {QStringLiteral("fechaalta"), ColumnKind::DateTime, true, false},
            {QStringLiteral("observacion"), ColumnKind::Memo, false, false},
        }};
    return documentos;
}

}
