/*
 * Answers the size, bytes and download of a version's file from one lookup: location() asks
 * DocumentHistory for the table, columns and row, and the other methods read through it.
 */
#include "store/VersionFile.h"

#include "store/StoredValue.h"

namespace {

// Where StoredFileRow keeps the file among its columns.
constexpr int versionFileColumn = 1;

}

VersionFile::VersionFile(DbConnection& connection, CellValue key, const Record* change)
    : connection_(connection), key_(std::move(key)), change_(change ? std::optional<Record>(*change) : std::nullopt)
{
}

const StoredFileRow& VersionFile::location() const
{
    // Looked up once and kept, so the size and the bytes come from the same row.
    if (!location_)
        location_ = DocumentHistory(connection_).fileOf(key_, change_ ? &*change_ : nullptr);
    return *location_;
}

bool VersionFile::isTheEntrysOwn() const
{
    return location().tableName != DocumentHistory::tableName;
}

qint64 VersionFile::dataSize() const
{
    const StoredFileRow& file = location();
    // A negative knownSize means the lookup did not learn the size, so the server is asked; 0
    // counts as known and costs no query.
    if (file.knownSize >= 0)
        return file.knownSize;
    return readStoredSize(connection_, file.tableName, file.columns, file.row, versionFileColumn);
}

QByteArray VersionFile::asBytes() const
{
    const StoredFileRow& file = location();
    return readStoredValue(connection_, file.tableName, file.columns, file.row, versionFileColumn).bytes;
}

bool VersionFile::downloadTo(qint64 size, ValueSink& sink, TransferObserver* observer, qint64& received) const
{
    const StoredFileRow& file = location();
    // When the download throws, `received` keeps the value the caller gave it.
    received = downloadStoredValue(connection_, file.tableName, file.columns, file.row, versionFileColumn, size, sink, observer);
    return true;
}
