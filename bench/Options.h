#pragma once

#include "bench/Items.h"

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
    // The items to measure (bench/Items.h): every one unless --items names some.
    std::set<int> items = allItems();

    bool wants(int item) const { return items.count(item) > 0; }
};

Options parseOptions(const QStringList& args);

}
