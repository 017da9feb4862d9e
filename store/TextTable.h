#pragma once

#include "store/DbConnection.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// The side table `documentos_texto` (scripts/texto.sql): the text of each
// entry's file, keyed by `documentos`.`codigo`, with the state of its
// reading. Triggers on `documentos` add a row for each new entry, reset it
// when the entry's file changes and remove it with the entry; the indexer
// fills it, on a connection of its own, through this class.
//
// Copies of the program share the work by claims: a copy takes one entry
// at a time, in a short transaction that skips rows another copy has
// locked, and marks it as its own until a time (its lease). No lock is held
// while the file is read, so writers of `documentos` never wait on the
// indexer. A text is stored only by the copy that holds the claim, and only
// for the version of the file it read.
class TextTable {
public:
    static const QString tableName;

    enum class State { Pending, Indexed, NoText, NoFile, NeedsOcr, Failed };
    static QByteArray stateName(State state);

    struct Claim {
        qint64 entry = 0;
        quint64 version = 0;
    };

    struct EntryFile {
        // The stored path (its file name tells plain text from HTML).
        QString path;
        // Bytes; 0 when the entry has no file.
        qint64 size = 0;
    };

    // `owner` names this copy in its claims (at most 64 characters).
    TextTable(DbConnection& connection, QString owner);

    // Whether the catalogue has the table; the connection must be open.
    bool exists();
    // Rows for entries that have none (stored before the table was made, or
    // while the triggers could not write it), at most `limit` of them;
    // returns how many were added.
    int addMissingEntries(int limit);
    // Entries waiting to be read: pending ones, and with `withOcr` those
    // waiting for OCR.
    qint64 waitingCount(bool withOcr);

    // Claims the entry `entry` when it waits, or else (no entry given) the
    // newest entry that waits and nobody else claimed, until `leaseSeconds`
    // from now; nothing when none waits.
    std::optional<Claim> claim(bool withOcr, int leaseSeconds, std::optional<qint64> entry = std::nullopt);
    // Where the claimed entry's file came from and its size; nothing when the
    // entry is gone.
    std::optional<EntryFile> fileOf(const Claim& claim);
    // The claimed entry's file, handed to `take` in pieces as it arrives;
    // false when the entry is gone.
    bool readFile(const Claim& claim, const std::function<void(const char*, qsizetype)>& take);
    // Stores what reading gave, while the claim holds and the file is the
    // one read; false (nothing stored) otherwise.
    bool store(const Claim& claim, State state, const QByteArray& text, const QString& detail);
    // Gives the claim up, so that any copy may take the entry again.
    void release(const Claim& claim);

private:
    std::optional<Claim> claimIn(bool withOcr, int leaseSeconds, std::optional<qint64> entry);

    DbConnection& connection_;
    QByteArray owner_;
};
