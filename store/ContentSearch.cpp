#include "store/ContentSearch.h"

#include "store/SqlTable.h"
#include "store/TextTable.h"

#include <QHash>

namespace {

// The full-text index keeps no longer word (innodb_ft_max_token_size).
constexpr int longestIndexedWord = 84;
// Enough for any search a person types; bounds the statement.
constexpr int mostWords = 32;
// Characters of text shown before the first word found, and in all.
constexpr int snippetLead = 24;
constexpr int snippetLength = 200;
// From this many texts holding the words, a row is checked against the
// index's own result rather than against a list of every entry found:
// making that list costs a read per text found (about 25 ms for 10,000 of
// them), checking costs a read per row passed over. Fewer texts make a
// short list; more put a match within a few hundred rows, if spread evenly.
constexpr int checkedRowByRowFrom = 1000;

// Every search of the index in a statement costs its whole search once the
// statement is prepared, whether the server gets to it or not.
const QByteArray indexSearch = "MATCH (texto) AGAINST (? IN BOOLEAN MODE)";

bool isWordCharacter(QChar c)
{
    // InnoDB's full-text parser takes letters, digits and the underscore;
    // combining marks stay with the letter they follow.
    return c.isLetterOrNumber() || c == u'_' || c.isMark();
}

QChar baseLetter(QChar c)
{
    const QString decomposed = c.decomposition();
    if (c.decompositionTag() == QChar::Canonical && !decomposed.isEmpty())
        return decomposed.front();
    return c;
}

// Lower-case letters of Latin-1 and Latin Extended-A by the letter they
// carry an accent on: 'a' -> "àáâãäåāăą".
const QHash<char16_t, QString>& accentedForms()
{
    static const QHash<char16_t, QString> forms = [] {
        QHash<char16_t, QString> byBase;
        for (char16_t code = 0xC0; code <= 0x17F; ++code) {
            const QChar letter = QChar(code).toLower();
            const QChar base = baseLetter(letter);
            if (base != letter && base.unicode() < 0x80 && base.isLetter() && !byBase[base.unicode()].contains(letter))
                byBase[base.unicode()] += letter;
        }
        return byBase;
    }();
    return forms;
}

QString escaped(QChar c)
{
    return QStringLiteral("\\x{%1}").arg(c.unicode(), 0, 16);
}

// One character of a word as the pattern matches it: itself in either case
// and with or without an accent.
QString characterPattern(QChar typed)
{
    const QChar base = baseLetter(typed.toLower());
    const auto forms = accentedForms().constFind(base.unicode());
    if (forms == accentedForms().constEnd())
        return escaped(typed.toLower());
    QString alternatives = QStringLiteral("[") + escaped(base);
    for (QChar form : *forms)
        alternatives += escaped(form);
    return alternatives + u']';
}

}

std::optional<int> ContentSearch::indexedWordLength(DbConnection& connection)
{
    // One round trip: the table's presence and the server's word length.
    // None of the text table's columns is read here.
    static const std::vector<ColumnInfo> noColumns;
    const std::vector<Record> rows = SqlTable(connection, TextTable::tableName, noColumns)
                                         .query({"SELECT @@innodb_ft_min_token_size FROM information_schema.TABLES "
                                                 "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = ?",
                                                 {{CellValue::of(TextTable::tableName.toUtf8()), false}}});
    if (rows.empty())
        return std::nullopt;
    return std::max(1, rows.front().front().bytes.toInt());
}

bool ContentSearch::appliesTo(const std::vector<ColumnInfo>& columns)
{
    int keyColumns = 0;
    bool keyIsCodigo = false;
    for (const ColumnInfo& column : columns) {
        if (!column.isPrimaryKey)
            continue;
        ++keyColumns;
        keyIsCodigo = column.name.compare(QLatin1StringView("codigo"), Qt::CaseInsensitive) == 0;
    }
    return keyColumns == 1 && keyIsCodigo;
}

QStringList searchWords(const QString& text, int minWordLength)
{
    const QString composed = text.normalized(QString::NormalizationForm_C);
    QStringList words;
    qsizetype start = -1;
    for (qsizetype i = 0; i <= composed.size(); ++i) {
        const bool inWord = i < composed.size() && isWordCharacter(composed[i]);
        if (inWord && start < 0)
            start = i;
        if (inWord || start < 0)
            continue;
        const QString word = composed.mid(start, i - start);
        start = -1;
        const qsizetype length = word.toUcs4().size();
        if (length >= minWordLength && length <= longestIndexedWord && !words.contains(word, Qt::CaseInsensitive) &&
            words.size() < mostWords)
            words << word;
    }
    return words;
}

QString fullTextQuery(const QStringList& words)
{
    QStringList terms;
    for (const QString& word : words)
        terms << u'+' + word + u'*';
    return terms.join(u' ');
}

QString firstWordPattern(const QStringList& words)
{
    QStringList alternatives;
    for (const QString& word : words) {
        QString pattern;
        for (QChar c : word)
            pattern += c.isMark() ? escaped(c) : characterPattern(c);
        alternatives << pattern;
    }
    // A word starts where no letter, digit or underscore comes before it.
    return QStringLiteral("(?i)(?<![\\p{L}\\p{N}_])(?:") + alternatives.join(u'|') + u')';
}

ContentSearch::ContentSearch(const QString& text, int minWordLength) : words_(searchWords(text, minWordLength)) {}

void ContentSearch::countFound(DbConnection& connection)
{
    if (words_.isEmpty())
        return;
    static const std::vector<ColumnInfo> noColumns;
    const std::vector<Record> rows =
        SqlTable(connection, TextTable::tableName, noColumns)
            .query({"SELECT COUNT(*) FROM (SELECT 1 FROM " + quotedIdentifier(TextTable::tableName) + " WHERE " +
                        indexSearch + " LIMIT " + QByteArray::number(checkedRowByRowFrom) + ") AS found",
                    {queryValue()}});
    const qint64 found = rows.empty() ? 0 : rows.front().front().bytes.toLongLong();
    found_ = found < checkedRowByRowFrom ? Found::Few : Found::Many;
}

QByteArray ContentSearch::condition(const QByteArray& quotedTable, std::vector<SqlParameter>& parameters) const
{
    if (words_.isEmpty())
        return "FALSE";
    if (found_ == Found::Few)
        return conditionOverEveryRow(quotedTable, parameters);
    if (found_ == Found::Many)
        return rankedCondition(quotedTable, parameters);
    const QByteArray texts = quotedIdentifier(TextTable::tableName);
    const QByteArray limit = QByteArray::number(checkedRowByRowFrom);
    // The texts found are counted once for the statement, up to the limit
    // (INTERVAL: 0 none, 1 fewer, 2 as many): none, and no row is checked;
    // fewer, and each row is looked up in their list; as many, and each
    // row's text is ranked. The server ranks every text it finds above 0
    // (even for a word in every text), so the list and the ranks find the
    // same rows; an entry without text is false either way, never NULL.
    parameters.push_back(queryValue());
    QByteArray sql = "CASE INTERVAL((SELECT COUNT(*) FROM (SELECT 1 FROM " + texts + " WHERE " + indexSearch +
                     " LIMIT " + limit + ") AS found), 1, " + limit + ") WHEN 0 THEN FALSE WHEN 1 THEN ";
    sql += conditionOverEveryRow(quotedTable, parameters);
    return sql + " ELSE " + rankedCondition(quotedTable, parameters) + " END";
}

QByteArray ContentSearch::rankedCondition(const QByteArray& quotedTable, std::vector<SqlParameter>& parameters) const
{
    parameters.push_back(queryValue());
    return "COALESCE((SELECT " + indexSearch + " FROM " + quotedIdentifier(TextTable::tableName) + " WHERE codigo = " +
           quotedTable + ".`codigo`), 0) > 0";
}

QByteArray ContentSearch::conditionOverEveryRow(const QByteArray& quotedTable,
                                                std::vector<SqlParameter>& parameters) const
{
    if (words_.isEmpty())
        return "FALSE";
    parameters.push_back(queryValue());
    return quotedTable + ".`codigo` IN (SELECT codigo FROM " + quotedIdentifier(TextTable::tableName) + " WHERE " +
           indexSearch + ")";
}

SqlParameter ContentSearch::queryValue() const
{
    return {CellValue::of(::fullTextQuery(words_).toUtf8()), false};
}

QByteArray ContentSearch::snippet(const QByteArray& quotedTable, std::vector<SqlParameter>& parameters) const
{
    if (words_.isEmpty())
        return "NULL";
    // "position:text": where the first word was found (0: nowhere), which
    // tells whether the text shown was cut at its start, and that text.
    const CellValue pattern = CellValue::of(firstWordPattern(words_).toUtf8());
    parameters.push_back({pattern, false});
    parameters.push_back({pattern, false});
    const QByteArray lead = QByteArray::number(snippetLead);
    return "(SELECT CONCAT(REGEXP_INSTR(t.texto, ?), ':', SUBSTRING(t.texto, "
           "GREATEST(1, REGEXP_INSTR(t.texto, ?) - " + lead + "), " + QByteArray::number(snippetLength) +
           ")) FROM " + quotedIdentifier(TextTable::tableName) + " t WHERE t.codigo = " + quotedTable + ".`codigo`)";
}

QString ContentSearch::snippetText(const CellValue& snippet)
{
    if (snippet.isNull)
        return {};
    const qsizetype colon = snippet.bytes.indexOf(':');
    const qint64 found = colon < 0 ? 0 : snippet.bytes.left(colon).toLongLong();
    if (found <= 0)
        return {};
    const QString shown = QString::fromUtf8(snippet.bytes.mid(colon + 1));
    QString text = shown.simplified();
    // Whole words only: a cut word is dropped, and the cut marked.
    const bool cutBefore = found - snippetLead > 1;
    const bool cutAfter = shown.size() >= snippetLength;
    if (cutBefore) {
        const qsizetype space = text.indexOf(u' ');
        text = text.mid(space < 0 ? 0 : space + 1);
    }
    if (cutAfter) {
        const qsizetype space = text.lastIndexOf(u' ');
        if (space > 0)
            text.truncate(space);
    }
    return (cutBefore ? QStringLiteral("…") : QString()) + text + (cutAfter ? QStringLiteral("…") : QString());
}
