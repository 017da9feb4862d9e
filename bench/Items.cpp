/*
 * One table ties each item's number to its name, and the sets, labels and parsing are all worked
 * out from it. The sets split the table by two tests on the number: scale items, text items, and
 * the run's own items, which are whatever neither test accepts.
 */
#include "bench/Items.h"

#include "bench/Support.h"

#include <QStringList>

#include <map>

namespace bench {

namespace {

struct ItemName {
    int number;
    const char* name;
};

// A new entry lands in runItems() unless isScaleItem or isTextItem accepts its number, as 44 does
// now. Numbers must be unique, since nameOf stops at the first match.
constexpr ItemName itemNames[] = {
    {1, "open"},           {2, "open-memory"},    {3, "refresh"},        {4, "post"},
    {5, "download"},       {6, "startup"},        {7, "attachment-weight"}, {8, "find-memory"},
    {9, "edit-post"},      {10, "scale-window"},  {11, "scale-moves"},   {12, "scale-refresh"},
    {13, "scale-find"},    {14, "qt-form-stack"}, {15, "list"},          {16, "cancel"},
    {17, "repaints"},      {18, "add-batch"},     {19, "download-batch"}, {20, "content-search"},
    {21, "extract"},       {22, "text-post"},     {23, "indexer-load"},
    {24, "history-edit"},  {25, "history-replace"}, {26, "history-delete"}, {27, "history-overhead"},
    {28, "history-windows"}, {29, "distant-startup"}, {30, "distant-scale"}, {31, "distant-commands"},
    {40, "cancel-batch"},  {41, "export-list"},    {42, "compression"},   {43, "distant-tls"},
    {44, "execute-direct"},
};

const char* nameOf(int number)
{
    for (const ItemName& item : itemNames)
        if (item.number == number)
            return item.name;
    fail(QStringLiteral("no item %1").arg(number));
}

std::set<int> numbersIf(bool (*keep)(int))
{
    std::set<int> numbers;
    for (const ItemName& item : itemNames)
        if (keep(item.number))
            numbers.insert(item.number);
    return numbers;
}

bool isScaleItem(int number)
{
    return (number >= 10 && number <= 15) || number == 28 || number == 30 || number == 41 || number == 42;
}

bool isTextItem(int number)
{
    return number >= 20 && number <= 23;
}

}

const std::set<int>& allItems()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const std::set<int> items = numbersIf([](int) { return true; });
    return items;
}

const std::set<int>& runItems()
{
    static const std::set<int> items =
        numbersIf([](int number) { return !isScaleItem(number) && !isTextItem(number); });
    return items;
}

const std::set<int>& scaleItems()
{
    static const std::set<int> items = numbersIf(isScaleItem);
    return items;
}

const std::set<int>& textItems()
{
    static const std::set<int> items = numbersIf(isTextItem);
    return items;
}

QString itemLabel(int number, const QString& title)
{
    // The name and title go in with one call, so a "%2" inside a title is left as it is.
    return QStringLiteral("%1 %2: %3").arg(number).arg(QLatin1String(nameOf(number)), title);
}

// "post,,5" gives 4 and 5, and "4,post" gives 4 once. An empty list gives an empty set.
std::set<int> parseItems(const QString& list)
{
    std::set<int> items;
    for (const QString& word : list.split(u',', Qt::SkipEmptyParts)) {
        const QString wanted = word.trimmed();
        // Ends the parsing at once: words after "all" are not checked, while a wrong word before
        // it has already stopped the program.
        if (wanted == QLatin1String("all"))
            return allItems();
        bool isNumber = false;
        const int number = wanted.toInt(&isNumber);
        bool found = false;
        for (const ItemName& item : itemNames) {
            if ((isNumber && item.number == number) || (!isNumber && wanted == QLatin1String(item.name))) {
                items.insert(item.number);
                found = true;
            }
        }
        if (!found)
            fail(QStringLiteral("--items: '%1' names no item").arg(wanted));
    }
    return items;
}

}
