/*
 * Joins the shortcuts, the box and the table: F3, Shift+F3 and the box's buttons all end in
 * find(), which runs the search under the guard. A failed search is told in the box, opened for it
 * when hidden.
 */
#include "ui/FindCommand.h"

#include "store/RecordTable.h"
#include "store/TextSearch.h"
#include "ui/ContentSearchOption.h"
#include "ui/EventGuard.h"
#include "ui/FindBox.h"

#include <QShortcut>

FindCommand::FindCommand(QWidget* window, RecordTable& table, EventGuard& guard, ContentSearchOption& content)
    : QObject(window), table_(table), guard_(guard), content_(content), box_(new FindBox(window))
{
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), window);
    connect(open, &QShortcut::activated, this, &FindCommand::openBox);
    addShortcuts(window);
    // A shortcut works by default only while its own window is active, and the box is another
    // window, so it gets its own pair.
    addShortcuts(box_);
    connect(box_, &FindBox::findRequested, this, &FindCommand::find);
}

void FindCommand::addShortcuts(QWidget* target)
{
    auto* next = new QShortcut(QKeySequence(Qt::Key_F3), target);
    connect(next, &QShortcut::activated, this, [this] { find(true); });
    auto* previous = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), target);
    connect(previous, &QShortcut::activated, this, [this] { find(false); });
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
