#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// Which folders each product folder may include from, as the table "May use"
// of docs/architecture.md gives them, and the includes that break them.
namespace IncludeRules {

// Folder (without the slash) -> the folders below it that it may use.
using Rules = QMap<QString, QSet<QString>>;

// Reads the layer table from the text of docs/architecture.md: every row's
// folder and the folders named, in backquotes, in its "May use" column.
// Raises std::runtime_error when the page has no such table.
Rules fromArchitecturePage(const QString& page);

// Every `#include "…"` in `folder`'s .h and .cpp files under `root` that
// names a folder other than itself and those it may use, or no folder at
// all, as "path:line: include".
QStringList forbiddenIncludes(const QString& root, const QString& folder, const Rules& rules);

}
