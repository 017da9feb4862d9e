#pragma once

#include "common/DossavaError.h"
#include "common/UserCancelled.h"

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

// Runs a batch's `work`, and records how it ended: a cancel stops it where
// it is, an error is what the summary says stopped it.
template <typename Work>
void runBatch(BatchOutcome& outcome, Work&& work)
{
    try {
        work();
    } catch (const UserCancelled&) {
        outcome.end = BatchOutcome::End::Cancelled;
    } catch (const DossavaError& error) {
        outcome.end = BatchOutcome::End::Failed;
        outcome.failure = error.userMessage();
    }
}
