#pragma once

#include "index/ExtractorRun.h"
#include "store/DbConnection.h"
#include "store/TextTable.h"

#include <QString>

#include <atomic>
#include <optional>

// Reads the text of the entries that wait for it, one at a time, on a
// connection of its own: claims the entry (store/TextTable), reads its file
// from the server into a private temporary file, has the extractor read the
// text (ExtractorRun, whose service lives as long as this indexer) and
// stores what that gave. Copies of the program that index the same
// catalogue at once each take other entries. One thread uses an indexer.
class ContentIndexer {
public:
    struct Result {
        qint64 entry = 0;
        // The file name of the entry's stored path.
        QString fileName;
        TextTable::State state = TextTable::State::Pending;
        // Characters of text stored, for an indexed entry.
        qsizetype characters = 0;
        QString detail;
        // The entry was deleted while it was read: nothing stored.
        bool gone = false;
        // Its file changed while it was read: nothing stored, it waits again.
        bool changed = false;
        // Bytes read from the server.
        qint64 bytes = 0;
    };

    // `connection` is set up (settings) but may be closed: each step opens
    // it when needed. `owner` names this copy in its claims.
    ContentIndexer(DbConnection& connection, ExtractorRun::Options options, const QString& owner);

    // Whether the catalogue has the text table.
    bool hasTextTable();
    // Gives entries without a row in the text table one (a batch at a time);
    // returns how many.
    int addMissingEntries();
    qint64 waitingCount();

    // Claims and reads the entry `entry` if it waits, else the next entry
    // that waits; nothing when none does, or when stopped meanwhile (the
    // claim is then given up).
    std::optional<Result> indexNext(std::optional<qint64> entry = std::nullopt);

    // From any thread: the entry being read is dropped, its extractor killed.
    void stop() { stop_.store(true); }
    bool stopped() const { return stop_.load(); }

private:
    void openConnection();
    Result index(const TextTable::Claim& claim);
    Result read(const TextTable::Claim& claim, Result result);
    Result finish(const TextTable::Claim& claim, Result result, TextTable::State state, const QByteArray& text,
                  const QString& detail);

    DbConnection& connection_;
    ExtractorRun extractor_;
    TextTable table_;
    std::atomic<bool> stop_{false};
};
