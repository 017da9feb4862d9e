#pragma once

#include "store/PreparedStatement.h"

#include <QByteArray>

#include <map>
#include <memory>

// The statements one connection has prepared, by their text. Each is
// prepared by its first run, in the same round trip, and kept for the next
// ones, so a command that runs a statement again sends one request and waits
// for one answer. The server forgets a connection's statements with it, so
// a new connection starts with none. The least recently used is closed when
// there are more than a few dozen.
class StatementCache {
public:
    StatementCache() = default;
    StatementCache(const StatementCache&) = delete;
    StatementCache& operator=(const StatementCache&) = delete;
    ~StatementCache() { clear(); }

    // The statement `sql` on `connection`, made on first use and prepared by
    // its first run. `maxAllowedPacket` as PreparedStatement takes it.
    PreparedStatement& statement(st_mysql* connection, const QByteArray& sql, qint64 maxAllowedPacket);
    // Made anew on its next use: after an error, which may have left it
    // prepared for a table that has changed since.
    void forget(const QByteArray& sql) noexcept;
    // Before the connection the statements belong to is closed or replaced.
    void clear() noexcept;
    size_t size() const { return statements_.size(); }

private:
    struct Entry {
        std::unique_ptr<PreparedStatement> statement;
        quint64 lastUse = 0;
    };

    void evictLeastRecentlyUsed();

    std::map<QByteArray, Entry> statements_;
    quint64 uses_ = 0;
};
