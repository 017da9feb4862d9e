#include "ui/FindCommand.h"

#include "store/RecordTable.h"
#include "store/TextSearch.h"
#include "ui/ContentSearchOption.h"
#include "ui/EventGuard.h"
#include "ui/FindBox.h"


FindCommand::FindCommand(QWidget* window, RecordTable& table, EventGuard& guard, ContentSearchOption& content)
    : QObject(window), table_(table), guard_(guard), content_(content), box_(new FindBox(window))
{
    connect(box_, &FindBox::findRequested, this, &FindCommand::find);
}

void FindCommand::openBox()
{
    content_.refresh();
    content_.showOn(*box_->contentCheck);
    box_->open();
}

void FindCommand::find(bool forward)
{
    if (box_->text().isEmpty()) {
        openBox();
        return;
    }
    guard_.run([this, forward] { search(forward); });
}

void FindCommand::search(bool forward)
{
    // Cleared first, so an old "not found" does not stay beside a new search.
    box_->clearResult();
    const std::vector<int> searched = table_.searchedColumns();
    const std::optional<ContentSearch> inFiles = content_.searchFor(box_->text(), *box_->contentCheck);
    // A closed table counts as not found. Without a ContentSearch the pointer is null.
    const bool found =
        table_.isOpen() && table_.find(box_->text(), searched,
                                       forward ? TextSearch::Direction::Forward : TextSearch::Direction::Backward,
                                       inFiles ? &*inFiles : nullptr);
    if (found)
        return;
    box_->showNotFound(box_->text());
    if (!box_->isVisible())
        box_->open();
}
