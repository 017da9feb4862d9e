#pragma once

#include "store/DocumentTable.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

// The documents table's operations under the names the tests' data tables
// use, so that a row can say "last insert" instead of each test spelling out
// its own chain of names and calls.
namespace TableOperations {

using Operation = std::function<void(DocumentTable&)>;
using Table = QHash<QString, Operation>;

inline const Table& standard()
{
    static const Table operations{
        {QStringLiteral("edit"), [](DocumentTable& t) { t.edit(); }},
        {QStringLiteral("insert"), [](DocumentTable& t) { t.insert(); }},
        {QStringLiteral("post"), [](DocumentTable& t) { t.post(); }},
        {QStringLiteral("cancel"), [](DocumentTable& t) { t.cancel(); }},
        {QStringLiteral("delete"), [](DocumentTable& t) { t.deleteRecord(); }},
        {QStringLiteral("refresh"), [](DocumentTable& t) { t.refresh(); }},
        {QStringLiteral("first"), [](DocumentTable& t) { t.first(); }},
        {QStringLiteral("prior"), [](DocumentTable& t) { t.prior(); }},
        {QStringLiteral("next"), [](DocumentTable& t) { t.next(); }},
        {QStringLiteral("last"), [](DocumentTable& t) { t.last(); }},
        {QStringLiteral("close"), [](DocumentTable& t) { t.close(); }},
    };
    return operations;
}

// The operation called `name`, looked up in a test's own steps first. An
// unknown name is a slip in the test's table, never a result to compare.
inline Operation named(const QString& name, const Table& ownSteps = {})
{
    if (const auto own = ownSteps.constFind(name); own != ownSteps.cend())
        return *own;
    if (const auto found = standard().constFind(name); found != standard().cend())
        return *found;
    qFatal("unknown table operation \"%s\"", qPrintable(name));
}

// Runs the space-separated operations in `names` in order; an empty text runs none.
inline void run(DocumentTable& table, const QString& names, const Table& ownSteps = {})
{
    for (const QString& name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        named(name, ownSteps)(table);
}

}
