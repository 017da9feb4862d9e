#include "bench/AbsentText.h"
#include "bench/Measurements.h"

#include "bench/Catalogue.h"

#include "store/TextSearch.h"

namespace bench {

// Find (item 8): one search through the names, remarks and paths of 20,000
// generated entries held in memory, whatever the size of the catalogue on
// the server, as RecordTable::find runs it on a table without a primary key:
// from the current row, folding every value it looks at, every time. The
// search never asks the server. "no match" looks at every row.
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
    auto searchFor = [&](const QString& text, int expectedRow) {
        return [&rows, &columns, text, expectedRow] {
            const Stopwatch watch;
            const int row = TextSearch(text).findRow(rows, columns, 0, TextSearch::Direction::Forward);
            const Sample sample = watch.stop();
            if (row != expectedRow)
                fail(QStringLiteral("find: '%1' found row %2, not %3").arg(text).arg(row).arg(expectedRow));
            return sample;
        };
    };
    Contender noMatch{QStringLiteral("no match (every row)"), searchFor(absentText, -1)};
    Contender halfWay{QStringLiteral("match half-way"), searchFor(QStringLiteral("Nº 10001"), 10000)};
    alternate({&noMatch, &halfWay}, std::max(reps, 15), QStringLiteral("find"));
    for (const Contender* contender : {&noMatch, &halfWay})
        report.timeWithin(itemLabel(8, QStringLiteral("Find, 20,000 entries in memory")), *contender, 0.020);
}

}
