#pragma once

#include <QString>

#include <vector>

// What a batch of documents did (added, downloaded, exported), for the
// summary the user reads after it.
struct BatchOutcome {
    enum class End { Finished, Cancelled, Failed };
    struct LeftOut {
        // The item as the summary names it (a file's path, an entry's name).
        QString item;
        QString reason;
    };

    int done = 0;
    // Each item left out, with why, in the batch's order.
    std::vector<LeftOut> leftOut;
    End end = End::Finished;
    // With End::Failed: what stopped it.
    QString failure;
};
