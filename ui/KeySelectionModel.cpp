/*
 * Turns the row ranges a view selects into spans of keys, and shows those spans on the rows the
 * list holds. A gesture arrives in select(), which passes spans to keys_ and then calls
 * showHeldRows(); the same showing runs after each dataChanged of the list, because row numbers
 * may have moved while keys have not. While keys_ exists, the base class's selection is just a
 * picture of held rows.
 */
#include "ui/KeySelectionModel.h"

#include "ui/DocumentListModel.h"

KeySelectionModel::KeySelectionModel(DocumentListModel* model, KeyOfRow keyOfRow, QObject* parent)
    : QItemSelectionModel(model, parent), list_(model), keyOfRow_(std::move(keyOfRow))
{
    connect(model, &QAbstractItemModel::modelReset, this, &KeySelectionModel::restart);
    // Every read of the list ends with this, once its rows have moved.
    connect(model, &QAbstractItemModel::dataChanged, this, &KeySelectionModel::showHeldRows);
    restart();
}

KeySelectionModel::~KeySelectionModel() = default;

void KeySelectionModel::restart()
{
    // Taken before keys_ is replaced, so keysChanged() goes out only when there was a selection to
    // lose.
    const bool hadAny = !selectsNothing();
    keys_.reset();
    if (list_->window())
        keys_ = std::make_unique<KeySelection>(list_->window()->columns());
    if (hadAny)
        emit keysChanged();
}

void KeySelectionModel::select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command)
{
    select(QItemSelection(index, index), command);
}

void KeySelectionModel::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command)
{
    if (!keys_)
        return QItemSelectionModel::select(selection, command);
    if (command == NoUpdate)
        return;
    // ClearAndSelect contains Clear, so a plain click gives false here, while the bare Toggle of a
    // Ctrl-click gives true.
    addedToLast_ = !(command & Clear);
    if (command & Clear)
        keys_->clear();
    std::vector<KeySelection::Span> spans;
    for (const QItemSelectionRange& range : selection) {
        // A range whose end key cannot be read is left out; the other ranges still apply.
        std::optional<KeySelection::Span> span = spanOf(range.top(), range.bottom());
        if (!span)
            continue;
        // A toggle goes by the row it starts on, as the view decides a
        // Ctrl-drag by the row pressed.
        if (command & Select)
            span->selected = true;
        else if (command & Deselect)
            span->selected = false;
        else
            span->selected = !isSelected(model()->index(range.top(), 0));
        spans.push_back(std::move(*span));
    }
    if (command & (Select | Deselect | Toggle))
        keys_->apply(std::move(spans), command.testFlag(Current));
    showHeldRows();
    emit keysChanged();
}

std::optional<KeySelection::Span> KeySelectionModel::spanOf(int top, int bottom)
{
    // The list's first and last rows are always the table's first and last
    // entries: a span reaching either needs no key there.
    KeySelection::Span span;
    // In a list of 10 rows, rows 0 to 4 leave low empty and take the key of row 4 as high; rows 0
    // to 9 need no key at all.
    if (top > 0) {
        span.low = keyOfRow_(top);
        if (span.low.empty())
            return std::nullopt;
    }
    if (bottom < model()->rowCount() - 1) {
        span.high = keyOfRow_(bottom);
        if (span.high.empty())
            return std::nullopt;
    }
    return span;
}

void KeySelectionModel::clear()
{
    if (keys_)
        keys_->clear();
    QItemSelectionModel::clear();
    emit keysChanged();
}

void KeySelectionModel::reset()
{
    if (keys_)
        keys_->clear();
    QItemSelectionModel::reset();
    emit keysChanged();
}

void KeySelectionModel::showHeldRows()
{
    const ListWindow* window = list_->window();
    if (!keys_ || !window)
        return;
    QItemSelection shown;
    int runStart = -1;
    // One past the last held row. The loop visits it as unselected to close a run that reaches the
    // end: with rows 5 to 8 held and 6 to 8 selected, the run is added at row 9.
    const int end = window->firstHeld() + window->heldCount();
    for (int row = window->firstHeld(); row <= end; ++row) {
        const bool selected = row < end && keys_->contains(window->keyOf(*window->row(row)));
        if (selected && runStart < 0)
            runStart = row;
        if (!selected && runStart >= 0) {
            shown.select(model()->index(runStart, 0), model()->index(row - 1, model()->columnCount() - 1));
            runStart = -1;
        }
    }
    // The base class's select(), not the override, which would turn the held rows back into spans
    // and lose the keys selected outside them.
    QItemSelectionModel::select(shown, ClearAndSelect);
}
