/*
 * Wraps three DocumentTable operations, so that timed items share one definition of each.
 */
#include "bench/EngineSteps.h"

#include "store/TextSearch.h"

namespace bench {

int windowRows(const DocumentTable& table)
{
    return table.windowSize();
}

bool findNext(DocumentTable& table, const QString& text)
{
    // The columns the window's Find searches, in its order.
    const std::vector<int> searched = {table.tTablaficherodescripcion.columnIndex(),
                                       table.tTablaobservacion.columnIndex(),
                                       table.tTablaficherorutafisica.columnIndex()};
    return table.find(text, searched, TextSearch::Direction::Forward);
}

quint64 currentCodigo(DocumentTable& table)
{
    // toULongLong gives 0 for text that is not a number, including an empty one.
    return table.tTablacodigo.asString().toULongLong();
}

}
