#include "store/FoldedCells.h"

#include "store/TextSearch.h"

std::string_view FoldedCells::folded(size_t cell, const QByteArray& bytes)
{
    if (cell >= entries_.size())
        entries_.resize(cell + 1);
    Entry& entry = entries_[cell];
    // Comparing the data pointers is enough while `source` keeps the old bytes alive.
    if (entry.source.constData() != bytes.constData() || entry.source.size() != bytes.size()) {
        entry.folded.resize(foldUtf8(bytes, entry.folded).size());
        entry.folded.shrink_to_fit();
        entry.source = bytes;
    }
    return entry.folded;
}
