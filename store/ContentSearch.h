#pragma once

#include "store/CellValue.h"
#include "store/ColumnInfo.h"
#include "store/DbConnection.h"
#include "store/PreparedStatement.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Searching the text of the entries' files (the table `documentos_texto`)
// for the words typed: an entry matches when its file's text holds every
// word, each as the start of a word ("arrend" finds "arrendamiento"), letter
// case and accents ignored as the fields are searched. The server's
// full-text index finds them.
//
// The text typed is a value, never SQL, and no full-text syntax either: it
// is cut into words as the index cuts the text (letters, digits and "_"),
// so `+`, `-`, `*`, `"`, `%` and the like are no operators but separate
// words, as they do in the text. Words shorter than the index keeps
// (innodb_ft_min_token_size, 3 by default) are left out.
class ContentSearch {
public:
    // The shortest word the index of `documentos_texto` holds, when the
    // catalogue has that table; nothing when it has none.
    static std::optional<int> indexedWordLength(DbConnection& connection);

    // Whether a table's entries have their text in `documentos_texto`: the
    // table's primary key is `codigo` alone.
    static bool appliesTo(const std::vector<ColumnInfo>& columns);
    ContentSearch(const QString& text, int minWordLength);

    const QStringList& words() const { return words_; }

    // Counts, in one statement, the texts that hold the words, as far as
    // tells which way of checking a row costs least; condition() then names
    // that way alone, with one search of the index where it has three. Both
    // ways find the same rows: a count gone stale costs only time.
    void countFound(DbConnection& connection);

    // True for a row of the table (its name quoted, as the statement names
    // it) whose file's text holds the words.
    QByteArray condition(const QByteArray& quotedTable, std::vector<SqlParameter>& parameters) const;
    // The same, with one search of the index where condition() has three
    // before countFound(): for a statement that checks every row (a count),
    // where it costs least.
    QByteArray conditionOverEveryRow(const QByteArray& quotedTable, std::vector<SqlParameter>& parameters) const;
    // An expression giving the text around the first word found in the
    // row's file, for snippetText(); NULL when the row has no text.
    QByteArray snippet(const QByteArray& quotedTable, std::vector<SqlParameter>& parameters) const;

    // The snippet as shown: about a line of text around the first word
    // found, "…" where it was cut; empty when the text has none of the words.
    static QString snippetText(const CellValue& snippet);

private:
    // The words as the statement's full-text query.
    SqlParameter queryValue() const;
    // True for a row whose text the index ranks above 0.
    QByteArray rankedCondition(const QByteArray& quotedTable, std::vector<SqlParameter>& parameters) const;

    enum class Found { NotCounted, Few, Many };
    QStringList words_;
    Found found_ = Found::NotCounted;
};

// The words of `text` as the full-text index cuts text, each once, those
// shorter than `minWordLength` left out.
QStringList searchWords(const QString& text, int minWordLength);
// "+arrend* +garaje*": every word, as the start of a word of the text.
QString fullTextQuery(const QStringList& words);
// A regular expression matching any of the words where a word of the text
// starts, letter case and accents ignored.
QString firstWordPattern(const QStringList& words);
