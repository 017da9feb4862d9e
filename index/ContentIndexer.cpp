#include "index/ContentIndexer.h"

#include "common/PathNames.h"
#include "common/TextExtraction.h"
#include "index/IndexTexts.h"

#include <QDir>
#include <QTemporaryFile>

namespace {

// Entries given a row at a time when looking for those without one.
constexpr int missingBatch = 1000;
// Reading a file larger than this leaves the client library's network
// buffer that large; the connection is closed after it, to give it back.
constexpr qint64 largeFile = 8 * 1024 * 1024;
// A claim outlives the longest read by this much, so another copy never
// takes an entry this one is still reading.
constexpr int leaseMarginSeconds = 120;

}

ContentIndexer::ContentIndexer(DbConnection& connection, ExtractorRun::Options options, const QString& owner)
    : connection_(connection), extractor_(std::move(options)), table_(connection, owner)
{
}

void ContentIndexer::openConnection()
{
    if (!connection_.isOpen())
        connection_.open();
}

bool ContentIndexer::hasTextTable()
{
    openConnection();
    return table_.exists();
}

int ContentIndexer::addMissingEntries()
{
    openConnection();
    int added = 0;
    for (int batch = table_.addMissingEntries(missingBatch); batch > 0 && !stopped();
         batch = table_.addMissingEntries(missingBatch))
        added += batch;
    return added;
}

qint64 ContentIndexer::waitingCount()
{
    openConnection();
    return table_.waitingCount(extractor_.options().ocr);
}

std::optional<ContentIndexer::Result> ContentIndexer::indexNext(std::optional<qint64> entry)
{
    openConnection();
    const std::optional<TextTable::Claim> claim =
        table_.claim(extractor_.options().ocr, extractor_.options().timeLimitSeconds + leaseMarginSeconds, entry);
    if (!claim)
        return std::nullopt;
    try {
        Result result = index(*claim);
        if (stopped()) {
            table_.release(*claim);
            return std::nullopt;
        }
        return result;
    } catch (...) {
        // Another copy may take it at once, rather than when the claim ends.
        try {
            if (connection_.isOpen())
                table_.release(*claim);
        } catch (...) {
        }
        throw;
    }
}

ContentIndexer::Result ContentIndexer::index(const TextTable::Claim& claim)
{
    Result result;
    result.entry = claim.entry;
    const std::optional<TextTable::EntryFile> file = table_.fileOf(claim);
    if (!file) {
        result.gone = true;
        return result;
    }
    result.fileName = file->path.mid(fileNameStart(file->path));
    if (file->size == 0)
        return finish(claim, result, TextTable::State::NoFile, {}, {});
    if (file->size > TextExtraction::maxInputBytes)
        return finish(claim, result, TextTable::State::NoText, {}, IndexTexts::fileTooLarge(file->size));
    result.bytes = file->size;
    return read(claim, result);
}

ContentIndexer::Result ContentIndexer::read(const TextTable::Claim& claim, Result result)
{
    // Private to this user (0600), removed when done.
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/dossava-texto-XXXXXX"));
    if (!copy.open())
        return finish(claim, result, TextTable::State::Failed, {}, copy.errorString());
    bool written = true;
    const bool found = table_.readFile(claim, [&](const char* bytes, qsizetype size) {
        written = written && copy.write(bytes, size) == size;
    });
    written = copy.flush() && written;
    if (result.bytes > largeFile)
        connection_.close();
    if (!found) {
        result.gone = true;
        return result;
    }
    if (!written) {
        openConnection();
        return finish(claim, result, TextTable::State::Failed, {}, copy.errorString());
    }
    const std::optional<ExtractorRun::Outcome> outcome = extractor_.run(copy.fileName(), result.fileName, stop_);
    if (!outcome)
        return result;
    openConnection();
    switch (outcome->result) {
    case ExtractorRun::Result::Text:
        result.characters = QString::fromUtf8(outcome->text).size();
        return finish(claim, result, TextTable::State::Indexed, outcome->text, {});
    case ExtractorRun::Result::NoText:
        return finish(claim, result, TextTable::State::NoText, {}, outcome->detail);
    case ExtractorRun::Result::NeedsOcr:
        return finish(claim, result, TextTable::State::NeedsOcr, {}, outcome->detail);
    case ExtractorRun::Result::Failed:
        break;
    }
    return finish(claim, result, TextTable::State::Failed, {}, outcome->detail);
}

ContentIndexer::Result ContentIndexer::finish(const TextTable::Claim& claim, Result result, TextTable::State state,
                                              const QByteArray& text, const QString& detail)
{
    result.state = state;
    result.detail = detail;
    // Stored only for the file that was read, under this copy's claim.
    result.changed = !table_.store(claim, state, text, detail);
    return result;
}
