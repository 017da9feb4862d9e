#pragma once

#include "store/DocumentTable.h"

#include <QString>

// The engine's steps the catalogue-scale items time, in one place: the size
// of the window the moves cross, and a find as Ctrl+F / F3 runs it.
namespace bench {

// The number of rows one read brings in; a walk of this many moves crosses one window edge.
int windowRows(const DocumentTable& table);

// F3 for `text` from the current entry onwards, wrapping once; true when it
// found an entry and made it current.
bool findNext(DocumentTable& table, const QString& text);

// The codigo of the current entry.
quint64 currentCodigo(DocumentTable& table);

}
