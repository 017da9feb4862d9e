#include "bench/AbsentText.h"
#include "bench/Measurements.h"

#include "bench/Catalogue.h"

#include "store/FoldedCells.h"
#include "store/TextSearch.h"

namespace bench {

// Find (item 8): one search through the names, remarks and paths of 20,000
// generated entries held in memory, whatever the size of the catalogue on
// the server; the search never asks the server. "no match" looks at every row.
void measureFind(Report& report, int reps)
{
    constexpr int entries = 20000;
    const Catalogue catalogue(entries, 0, 20240611);
    std::vector<Record> rows;
    rows.reserve(entries);
    for (int i = 0; i < entries; ++i) {
        const QByteArray remark = catalogue.remark(i);
        rows.push_back({CellValue::of(catalogue.description(i)), CellValue::of(catalogue.path(i)),
                        remark.isNull() ? CellValue::null() : CellValue::of(remark)});
    }
    const int columns[] = {0, 1, 2};
    FoldedCells cache;
    auto searchFor = [&](const QString& text, int expectedRow, FoldedCells* folded) {
        return [&rows, &columns, text, expectedRow, folded] {
            const Stopwatch watch;
            const int row = TextSearch(text).findRow(rows, columns, 0, TextSearch::Direction::Forward, folded);
            const Sample sample = watch.stop();
            if (row != expectedRow)
                fail(QStringLiteral("find: '%1' found row %2, not %3").arg(text).arg(row).arg(expectedRow));
            return sample;
        };
    };
    Contender first{QStringLiteral("no match (every row), first search"), searchFor(absentText, -1, nullptr)};
    Contender halfWay{QStringLiteral("match half-way, first search"), searchFor(QStringLiteral("Nº 10001"), 10000, nullptr)};
    // The window keeps what it folded, so a repeated search (F3, another text) folds nothing again.
    searchFor(absentText, -1, &cache)();
    Contender again{QStringLiteral("no match (every row), later searches"), searchFor(absentText, -1, &cache)};
    alternate({&first, &halfWay, &again}, std::max(reps, 15), QStringLiteral("find"));
    for (const Contender* contender : {&first, &halfWay, &again})
        report.timeWithin(itemLabel(8, QStringLiteral("Find, 20,000 entries in memory")), *contender, 0.020);
}

}
