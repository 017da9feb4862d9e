#include "store/StatementCache.h"

#include <algorithm>

namespace {

// Each command uses a handful of statements; the server allows thousands per
// connection but counts them against one limit for all its clients.
constexpr size_t capacity = 48;

}

PreparedStatement& StatementCache::statement(st_mysql* connection, const QByteArray& sql, qint64 maxAllowedPacket)
{
    Entry& entry = statements_[sql];
    entry.lastUse = ++uses_;
    if (!entry.statement) {
        entry.statement = std::make_unique<PreparedStatement>(connection, sql, maxAllowedPacket);
        if (statements_.size() > capacity)
            evictLeastRecentlyUsed();
    }
    return *entry.statement;
}

void StatementCache::evictLeastRecentlyUsed()
{
    const auto oldest = std::min_element(statements_.begin(), statements_.end(), [](const auto& a, const auto& b) {
        return a.second.lastUse < b.second.lastUse;
    });
    statements_.erase(oldest);
}

void StatementCache::forget(const QByteArray& sql) noexcept
{
    statements_.erase(sql);
}

void StatementCache::clear() noexcept
{
    statements_.clear();
}
