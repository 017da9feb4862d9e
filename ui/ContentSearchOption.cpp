#include "ui/ContentSearchOption.h"

#include "store/DbConnection.h"
#include "store/TextTable.h"
#include "store/RecordTable.h"
#include "ui/UiTexts.h"

#include <QCheckBox>

#include <algorithm>

ContentSearchOption::ContentSearchOption(DbConnection& connection, RecordTable& table)
    : connection_(connection), table_(table)
{
}

bool ContentSearchOption::tableHasEntryKey() const
{
    return table_.isOpen() && table_.readsByKey() && ContentSearch::appliesTo(table_.columns());
}

void ContentSearchOption::refresh()
{
    if (wordLength_ || !tableHasEntryKey())
        return;
    try {
        // What the session's set-up read saves a round trip; a table made
        // since is found by asking.
        connection_.ensureAlive();
        wordLength_ = connection_.hasTable(TextTable::tableName)
                          ? std::optional<int>(std::max(1, connection_.fullTextMinWordLength()))
                          : ContentSearch::indexedWordLength(connection_);
    } catch (const DossavaError&) {
        // The search itself will say what is wrong with the server.
    }
    if (wordLength_ && whenAvailable_)
        whenAvailable_();
}

std::optional<ContentSearch> ContentSearchOption::searchFor(const QString& text, const QCheckBox& box) const
{
    if (!wordLength_ || !box.isChecked() || !box.isEnabled() || !tableHasEntryKey())
        return std::nullopt;
    return ContentSearch(text, *wordLength_);
}

void ContentSearchOption::showOn(QCheckBox& box) const
{
    const bool on = wordLength_ && tableHasEntryKey();
    box.setEnabled(on);
    const QString why = on ? UiTexts::contentSearchHelp()
                           : tableHasEntryKey() || !table_.isOpen() ? UiTexts::contentSearchWithoutTable()
                                                                    : UiTexts::contentSearchWithoutKey();
    // Rich text wraps to a width that fits beside the box.
    box.setToolTip(QStringLiteral("<p>%1</p>").arg(why.toHtmlEscaped()));
    box.setAccessibleDescription(why);
}
