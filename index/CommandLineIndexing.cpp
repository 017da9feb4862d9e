/*
 * Indexes a catalogue's waiting entries from the command line and turns the result into an exit
 * status. The run checks for the text table, gives rows to entries that lack one, then takes
 * entries one by one, printing and tallying each outcome. A scoped guard routes SIGINT and SIGTERM
 * to the indexer through a file-wide pointer, so a signal ends the loop in an orderly way.
 */
#include "index/CommandLineIndexing.h"

#include "common/DossavaError.h"
#include "index/ContentIndexer.h"
#include "index/IndexTexts.h"
#include "store/DbConnection.h"

#include <QSysInfo>

#include <signal.h>
#include <unistd.h>

namespace {

// Set from a signal handler: the run in progress stops at the next check.
ContentIndexer* runningIndexer = nullptr;

// Only sets the indexer's atomic flag; printing and database work stay out of the signal handler.
void stopOnSignal(int)
{
    if (runningIndexer)
        runningIndexer->stop();
}

class StopSignals {
public:
    explicit StopSignals(ContentIndexer& indexer)
    {
        // Set before the handlers are installed, so the first signal already finds its indexer.
        runningIndexer = &indexer;
        struct sigaction action {};
        action.sa_handler = &stopOnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previousInterrupt_);
        sigaction(SIGTERM, &action, &previousTerminate_);
    }
    ~StopSignals()
    {
        // The earlier handlers return before the pointer is cleared, so a late signal is not
        // swallowed by a handler with nothing to stop.
        sigaction(SIGINT, &previousInterrupt_, nullptr);
        sigaction(SIGTERM, &previousTerminate_, nullptr);
        runningIndexer = nullptr;
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

QString outcomeText(const ContentIndexer::Result& result)
{
    // Tested before the state: a gone entry still has the default Pending, and a changed one has a
    // state that was not stored.
    if (result.gone)
        return IndexTexts::goneOutcome();
    if (result.changed)
        return IndexTexts::changedMeanwhileOutcome();
    switch (result.state) {
    case TextTable::State::Indexed:
        return IndexTexts::indexedOutcome(result.characters);
    case TextTable::State::NoText:
        return IndexTexts::noTextOutcome(result.detail);
    case TextTable::State::NoFile:
        return IndexTexts::noFileOutcome();
    case TextTable::State::NeedsOcr:
        return IndexTexts::needsOcrOutcome(result.detail);
    case TextTable::State::Pending:
    case TextTable::State::Failed:
        break;
    }
    return IndexTexts::failedOutcome(result.detail);
}

}

int runCommandLineIndexing(const ConnectionSettings& settings, const ExtractorRun::Options& options,
                           QTextStream& out, QTextStream& errors)
{
    DbConnection connection;
    connection.settings() = settings;
    ContentIndexer indexer(connection, options,
                           QSysInfo::machineHostName().left(40) + QStringLiteral("/indexar-") +
                               QString::number(getpid()));
    // Declared after the indexer, so it is destroyed first and the pointer never outlives its
    // target.
    const StopSignals stopSignals(indexer);
    qint64 indexed = 0;
    qint64 withoutText = 0;
    qint64 failed = 0;
    try {
        if (!indexer.hasTextTable()) {
            errors << IndexTexts::noTextTable() << Qt::endl;
            return 2;
        }
        indexer.addMissingEntries();
        // Counted once; a changed entry that is read again can take done past it.
        const qint64 total = indexer.waitingCount();
        out << IndexTexts::waiting(total) << Qt::endl;
        qint64 done = 0;
        while (!indexer.stopped()) {
            const std::optional<ContentIndexer::Result> result = indexer.indexNext();
            // Empty both when nothing waits and after a stop; the check below the loop tells them
            // apart.
            if (!result)
                break;
            ++done;
            if (!result->gone && !result->changed) {
                if (result->state == TextTable::State::Indexed)
                    ++indexed;
                else if (result->state == TextTable::State::Failed)
                    ++failed;
                else
                    ++withoutText;
            }
            out << IndexTexts::entryLine(done, total, result->entry, result->fileName, outcomeText(*result))
                << Qt::endl;
        }
        if (indexer.stopped()) {
            out << IndexTexts::stopped(indexed, indexer.waitingCount()) << Qt::endl;
            // 128 plus SIGINT's number 2, the shell convention; SIGTERM gives the same status.
            return 130;
        }
    } catch (const DossavaError& error) {
        errors << IndexTexts::serverError(error.userMessage()) << Qt::endl;
        return 1;
    }
    out << IndexTexts::finished(indexed, withoutText, failed) << Qt::endl;
    return 0;
}
