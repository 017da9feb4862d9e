#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/PreparedStatement.h"
#include "store/SqlTable.h"

#include <QByteArray>

#include <vector>

// Which entries of a list are selected, held by their keys alone: spans of
// keys, each between two keys or reaching an end of the table, selected or
// left out, a later span over the earlier ones, as a list's selection
// gestures make them. No row is read or held to select it, so selecting
// every entry of a million costs what selecting one does; a command that
// works on the selection reads the rows it covers when it runs.
class KeySelection {
public:
    struct Span {
        // Empty: from the first row, to the last row.
        Record low;
        Record high;
        bool selected = true;
    };

    // `columns` of the rows whose keys are held; they must outlive it.
    explicit KeySelection(const std::vector<ColumnInfo>& columns);

    void clear();
    // The spans of one gesture. A gesture that goes on (a range extended
    // from the same anchor) replaces the spans of the one before it.
    void apply(std::vector<Span> spans, bool continuesLast);
    // Whether no span selects anything.
    bool isEmpty() const;
    bool contains(const Record& key) const;
    // SQL true for the selected rows, its values appended to `parameters`.
    QByteArray condition(std::vector<SqlParameter>& parameters) const;

private:
    bool inside(const Span& span, const Record& key) const;
    QByteArray spanCondition(const Span& span, std::vector<SqlParameter>& parameters) const;
    std::vector<Span> all() const;

    KeyOrder order_;
    std::vector<Span> earlier_;
    std::vector<Span> last_;
};
