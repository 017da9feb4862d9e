/*
 * Turns the layer table of a Markdown page into a map from folder to permitted folders, and checks
 * the quoted includes of a folder's sources against such a map. The two steps share no state: the
 * caller hands the rules from the first to the second. A page without the table and a source that
 * cannot be opened both raise an error, so neither passes for an empty result.
 */
#include "IncludeRules.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace IncludeRules {

namespace {

QStringList cellsOf(const QString& row)
{
    QStringList cells = row.split(QLatin1Char('|'));
    // The text before the first bar and after the last is no cell.
    cells = cells.mid(1, cells.size() - 2);
    for (QString& cell : cells)
        cell = cell.trimmed();
    return cells;
}

// The folders a cell names as `name/`.
QSet<QString> foldersIn(const QString& cell)
{
    static const QRegularExpression folder(QStringLiteral("`([a-z]+)/`"));
    QSet<QString> folders;
    for (const QRegularExpressionMatch& match : folder.globalMatch(cell))
        folders.insert(match.captured(1));
    return folders;
}

qsizetype headerRow(const QStringList& lines, qsizetype& mayUseColumn)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QStringList cells = cellsOf(lines[i]);
        if (lines[i].startsWith(QLatin1Char('|')) && cells.value(0) == QLatin1String("Folder")) {
            // The column is found by its title, so it may move within the table.
            mayUseColumn = cells.indexOf(QStringLiteral("May use"));
            if (mayUseColumn >= 0)
                return i;
        }
    }
    throw std::runtime_error("docs/architecture.md has no table with the columns Folder and May use");
}

}

Rules fromArchitecturePage(const QString& page)
{
    const QStringList lines = page.split(QLatin1Char('\n'));
    qsizetype mayUse = -1;
    Rules rules;
    // The header, the separator row, then the rows up to the table's end.
    for (qsizetype i = headerRow(lines, mayUse) + 2; i < lines.size() && lines[i].startsWith(QLatin1Char('|')); ++i) {
        const QStringList cells = cellsOf(lines[i]);
        const QSet<QString> folder = foldersIn(cells.value(0));
        // A row whose first cell names no folder, or several, gives no rule. A "May use" cell of
        // `common/`, Qt Core yields {common}, as Qt Core lacks the backquotes and slash.
        if (folder.size() == 1)
            rules.insert(*folder.begin(), foldersIn(cells.value(mayUse)));
    }
    return rules;
}

QStringList forbiddenIncludes(const QString& root, const QString& folder, const Rules& rules)
{
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]*)")re"));
    // A folder without a rule gets an empty set here and may include from itself alone.
    const QSet<QString> allowed = rules.value(folder) + QSet<QString>{folder};
    QStringList found;
    QDirIterator files(root + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read " + file.fileName().toStdString());
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString target = include.match(lines[i]).captured(1);
            const qsizetype slash = target.indexOf(QLatin1Char('/'));
            // The text before the first slash decides: ../common/Blanks.h gives ".." and is
            // reported.
            if (!target.isEmpty() && (slash < 0 || !allowed.contains(target.left(slash))))
                found << QStringLiteral("%1:%2: %3").arg(QDir(root).relativeFilePath(file.fileName())).arg(i + 1).arg(target);
        }
    }
    found.sort();
    return found;
}

}
