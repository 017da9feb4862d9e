/*
 * Thin calls into DocumentTable, so that what is timed is the program's own code.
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
    // The columns the window's Find searches.
    return table.find(text, table.searchedColumns(), TextSearch::Direction::Forward);
}

quint64 currentCodigo(DocumentTable& table)
{
    // Text that is no number gives 0.
    return table.tTablacodigo.asString().toULongLong();
}

}
