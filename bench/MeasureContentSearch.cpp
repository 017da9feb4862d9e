// Item 20: "También en el contenido" over 100,000 entries with 4 KiB of text
// each: Buscar moving to the next entry that holds a word, and Filtrar
// showing the first rows that do, and both finding none; against the bare
// full-text query of the same word.
#include "bench/TextCorpus.h"
#include "bench/TextMeasurements.h"
#include "bench/Workload.h"

#include "store/ContentSearch.h"
#include "store/DocumentTable.h"
#include "store/ListWindow.h"
#include "store/PreparedStatement.h"

namespace bench {

namespace {

// Where Buscar starts: the middle of the catalogue, nine entries before the
// next one whose text holds the word.
constexpr quint64 searchFrom = 50001;

// Times the step alone; what a contender does before calling this is left out of its sample.
Sample timedStep(const std::function<void()>& step)
{
    const Stopwatch watch;
    step();
    return watch.stop();
}

// The bare query: the index alone, first match only.
Contender bareMatch(DbConnection& connection, const QString& name, const char* word)
{
    // The query text is worked out once, when the contender is made, with a length of 3 given here
    // rather than the one read from the index.
    const QByteArray query = fullTextQuery(searchWords(QString::fromUtf8(word), 3)).toUtf8();
    return Contender{name, [&connection, query] {
                         // Preparing the statement is part of the time, as is fetching the row,
                         // which also clears the result off the connection.
                         return timedStep([&] {
                             PreparedStatement statement(connection.handle(),
                                                         "SELECT codigo FROM documentos_texto WHERE MATCH (texto) "
                                                         "AGAINST (? IN BOOLEAN MODE) LIMIT 1");
                             statement.execute({{CellValue::of(query), false}});
                             statement.fetchAll();
                         });
                     }};
}

// The shortest word of the index, as the boxes learn it when they open.
int wordLength(DbConnection& connection)
{
    // No value means that the catalogue has no text table, and then there is nothing to measure.
    const std::optional<int> length = ContentSearch::indexedWordLength(connection);
    if (!length)
        fail(QStringLiteral("the searched catalogue has no text table"));
    return *length;
}

// With inContent false the same search runs over the fields alone, from the same entry, which
// shows what the contents add to it. The table is held by reference and must outlive the
// contender.
Contender find(DocumentTable& table, const QString& name, const char* word, bool inContent, int length)
{
    const QString text = QString::fromUtf8(word);
    return Contender{name, [&table, text, inContent, length] {
                         // Goes back to the starting entry before each run, since a find that
                         // succeeds may leave the table on another one. The move is not timed.
                         if (!table.moveToKeyOf({CellValue::of(QByteArray::number(searchFrom))}))
                             fail(QStringLiteral("no entry %1").arg(searchFrom));
                         const ContentSearch search(text, length);
                         return timedStep([&] {
                             // The null pointer is what leaves the contents out of the search.
                             table.find(text, table.searchedColumns(), TextSearch::Direction::Forward,
                                        inContent ? &search : nullptr);
                         });
                     }};
}

Contender filter(DbConnection& connection, DocumentTable& table, const QString& name, const char* word, int length)
{
    const QString text = QString::fromUtf8(word);
    return Contender{name, [&connection, &table, text, length] {
                         std::vector<ColumnInfo> columns;
                         // Takes the descriptions of the shown columns from the table and puts the
                         // key, codigo, last.
                         for (const Field* field : {&table.tTablaficherodescripcion, &table.tTablafechaalta,
                                                    &table.tTablaficherorutafisica, &table.tTablacodigo})
                             columns.push_back(table.columns()[size_t(field->columnIndex())]);
                         // A new window for each run, so no rows read by an earlier run can
                         // shorten this one.
                         ListWindow window(connection, table.tableName(), columns, 100);
                         return timedStep([&] {
                             // The filter also looks in observacion, which is not among the
                             // columns the window reads.
                             window.setFilter(text, {QStringLiteral("ficherodescripcion"), QStringLiteral("observacion"),
                                                     QStringLiteral("ficherorutafisica")},
                                              length);
                             // Follows setFilter, so that the rows are read with the filter in
                             // force; both calls are within the time.
                             window.reset();
                         });
                     }};
}

}

// The connection and the table are declared before the contenders, which hold references to them,
// and so are destroyed after them.
void measureContentSearch(const Environment& env, const TextEnvironment& text, int reps, Report& report)
{
    OpenConnection open(env, text.searchDatabase);
    DocumentTable table(open.connection);
    table.open();
    const int length = wordLength(open.connection);
    Contender findMatch = find(table, QStringLiteral("Buscar, a word nine entries ahead"), presentWord, true, length);
    Contender findNone = find(table, QStringLiteral("Buscar, a word in no entry"), absentWord, true, length);
    Contender findFieldsNone =
        find(table, QStringLiteral("Buscar without the box, no match (fields only)"), absentWord, false, length);
    Contender listMatch = filter(open.connection, table, QStringLiteral("Filtrar, first rows of a word in 1 entry in 10"),
                                 presentWord, length);
    Contender listNone =
        filter(open.connection, table, QStringLiteral("Filtrar, a word in no entry"), absentWord, length);
    Contender bareFound = bareMatch(open.connection, QStringLiteral("bare MATCH … AGAINST, the word"), presentWord);
    Contender bareNone = bareMatch(open.connection, QStringLiteral("bare MATCH … AGAINST, no match"), absentWord);
    // All seven take turns in one run, which is what lets a search be paired with its bare query
    // run by run.
    alternate({&findMatch, &findNone, &findFieldsNone, &listMatch, &listNone, &bareFound, &bareNone}, reps,
              QStringLiteral("content search"), true);
    const QString item = itemLabel(20, QStringLiteral("También en el contenido, 100,000 entries × 4 KiB of text"));
    // The goal is an absolute time in seconds, held against the median. The ratio to the bare
    // query goes along as text only and has no goal of its own.
    const auto shown = [&](const Contender& contender, const Contender& bare, double goal) {
        const double seconds = median(contender.walls());
        report.within(item, contender.name, seconds,
                      QStringLiteral("%1 × %2").arg(pairedRatio(contender, bare), 0, 'f', 1).arg(bare.name), goal);
    };
    // The searches that find something get 50 ms, those that find nothing 100 ms. Each is set
    // beside the bare query with the same outcome.
    shown(findMatch, bareFound, 0.050);
    shown(listMatch, bareFound, 0.050);
    shown(findNone, bareNone, 0.100);
    shown(listNone, bareNone, 0.100);
    // The last three rows have no goal and serve as reference for those above.
    report.time(item, findFieldsNone, nullptr, std::nullopt);
    report.time(item, bareFound, nullptr, std::nullopt);
    report.time(item, bareNone, nullptr, std::nullopt);
}

}
