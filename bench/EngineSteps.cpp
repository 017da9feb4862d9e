#include "bench/EngineSteps.h"

#include "store/FoldedCells.h"
#include "store/TextSearch.h"

namespace bench {

int windowRows(const DocumentTable&)
{
    // The engine holds every row: there is no edge, so the walks are cut into
    // stretches of the window size the keyset reads are made with.
    return 256;
}

bool findNext(DocumentTable& table, const QString& text)
{
    // A fresh fold each time: the first search of a session, as the window's first F3.
    FoldedCells folded;
    const int searched[] = {table.tTablaficherodescripcion.columnIndex(), table.tTablaobservacion.columnIndex(),
                            table.tTablaficherorutafisica.columnIndex()};
    const int row =
        TextSearch(text).findRow(table.rows(), searched, table.currentRow(), TextSearch::Direction::Forward, &folded);
    if (row < 0)
        return false;
    table.moveTo(row);
    return true;
}

quint64 currentCodigo(DocumentTable& table)
{
    return table.tTablacodigo.asString().toULongLong();
}

}
