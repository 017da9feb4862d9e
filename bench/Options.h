#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <set>

namespace bench {

// The command line of dossava_bench: a mode (run, growth, fill, find) or a
// probe (--only), and the sizes bench/run passes on.
struct Options {
    QString mode;
    QString only;
    int reps = 7;
    int clientReps = -1;
    int entries = 2000;
    qint64 totalMib = 500;
    std::uint64_t seed = 20240611;
    int from = 0;
    int to = -1;
    qint64 postMib = 48;
    quint64 codigo = 0;
    // The items of the run's table to measure: numbers separated by commas
    // (4,9,16), where a group of digits that names no item of two digits is
    // one item per digit (49: items 4 and 9).
    std::set<int> items{1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17};

    bool wants(int item) const { return items.count(item) > 0; }
};

Options parseOptions(const QStringList& args);

}
