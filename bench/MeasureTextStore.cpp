// Item 22: storing a file costs the same with the text search on: the
// triggers of scripts/texto.sql run in the store, the window's indexer reads
// the file after it. A new entry with a file, and a file replaced (where
// the trigger compares the old file with the new), each on a catalogue
// with the text table and the indexer and on one without.
#include "bench/TextMeasurements.h"
#include "bench/Workload.h"

#include "index/BackgroundIndexer.h"
#include "store/DocumentTable.h"

#include <thread>

namespace bench {

namespace {

// The indexer has read the entry's file: the next store does not share the
// machine with it, as the user's next store would rarely.
void waitUntilRead(MYSQL* raw, qint64 entry)
{
    const QByteArray sql = "SELECT estado FROM documentos_texto WHERE codigo = " + QByteArray::number(entry);
    const double deadline = monotonicSeconds() + 120;
    while (rawScalar(raw, sql) == "pendiente") {
        if (monotonicSeconds() > deadline)
            fail(QStringLiteral("the indexer did not read entry %1 in two minutes").arg(entry));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

struct Catalogue {
    Catalogue(const Environment& env, const QString& database, const TextEnvironment* text)
        : open(env, database), raw(connectRaw(env, database)), admin(connectRaw(env, database))
    {
        table.setAfterInsert(stampCreationDate);
        table.open();
        if (!text)
            return;
        // As the window wires it: a file stored here is read at once.
        indexer = std::make_unique<BackgroundIndexer>(settingsFor(env, database),
                                                      ExtractorRun::Options{text->extractor, false, 60},
                                                      BackgroundIndexer::Timing{});
        indexer->start();
        QObject::connect(&table, &RecordTable::rowStored, [this](const Record& key, const std::vector<int>& columns) {
            if (std::find(columns.begin(), columns.end(), table.tTablaficherocontenido.columnIndex()) != columns.end())
                indexer->indexSoon(key.front().bytes.toLongLong());
        });
    }

    qint64 current() { return table.tTablacodigo.asString().toLongLong(); }

    void afterStore()
    {
        if (indexer)
            waitUntilRead(raw.get(), current());
    }

    OpenConnection open;
    MysqlHandle raw;
    MysqlHandle admin;
    DocumentTable table{open.connection};
    std::unique_ptr<BackgroundIndexer> indexer;
};

Contender postNew(Catalogue& catalogue, const QString& name, const NewDocument& document)
{
    return Contender{name, [&catalogue, &document] {
                         const Stopwatch watch;
                         postThroughTable(catalogue.table, document);
                         const Sample sample = watch.stop();
                         catalogue.afterStore();
                         catalogue.table.deleteRecord();
                         waitForPurge(catalogue.admin.get());
                         return sample;
                     }};
}

Contender replaceFile(Catalogue& catalogue, const QString& name, const NewDocument& document)
{
    // One entry keeps its row; its file alternates between two of the same size.
    postThroughTable(catalogue.table, document);
    catalogue.afterStore();
    auto flip = std::make_shared<bool>(false);
    return Contender{name, [&catalogue, &document, flip] {
                         QByteArray content = document.content;
                         *flip = !*flip;
                         content[0] = *flip ? 'a' : 'b';
                         const Stopwatch watch;
                         catalogue.table.edit();
                         catalogue.table.tTablaficherocontenido.setAsBytes(content);
                         catalogue.table.post();
                         const Sample sample = watch.stop();
                         catalogue.afterStore();
                         waitForPurge(catalogue.admin.get());
                         return sample;
                     }};
}

}

void measureTextStore(const Environment& env, const TextEnvironment& text, const Options& options, Report& report)
{
    const NewDocument document = newDocument(options.postMib * 1024 * 1024);
    Catalogue on(env, text.onDatabase, &text);
    Catalogue off(env, text.offDatabase, nullptr);
    Contender postOn = postNew(on, QStringLiteral("new entry, text table and indexer"), document);
    Contender postOff = postNew(off, QStringLiteral("new entry, no text table"), document);
    Contender replaceOn = replaceFile(on, QStringLiteral("file replaced, text table and indexer"), document);
    Contender replaceOff = replaceFile(off, QStringLiteral("file replaced, no text table"), document);
    alternate({&postOn, &postOff, &replaceOn, &replaceOff}, options.reps, QStringLiteral("text store"), true);
    const QString item = itemLabel(22, QStringLiteral("Storing a %1 MiB file with the text search on").arg(options.postMib));
    report.time(item, postOn, &postOff, 1.05, true);
    report.time(item, postOff, nullptr, std::nullopt, true);
    report.time(item, replaceOn, &replaceOff, 1.05, true);
    report.time(item, replaceOff, nullptr, std::nullopt, true);
}

}
