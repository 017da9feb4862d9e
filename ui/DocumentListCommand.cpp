#include "ui/DocumentListCommand.h"

#include "store/DocumentTable.h"
#include "store/DocumentosSchema.h"
#include "store/ListWindow.h"
#include "store/SqlTable.h"
#include "ui/ContentSearchOption.h"
#include "ui/DocumentListBox.h"
#include "ui/DocumentListModel.h"
#include "ui/EventGuard.h"
#include "ui/KeySelectionModel.h"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QScopedValueRollback>
#include <QTableView>

#include <algorithm>

namespace {

// Rows read at a time: a few screens of the list.
constexpr int listWindowRows = 100;
// How far past a chosen row the list holds rows.
constexpr int rowsAhead = listWindowRows / 2;

}

DocumentListCommand::DocumentListCommand(QWidget* window, DbConnection& connection, DocumentTable& table,
                                         EventGuard& guard, ContentSearchOption& content)
    : QObject(window), window_(window), connection_(connection), table_(table), guard_(guard), content_(content),
      box_(new DocumentListBox(window)),
      model_(new DocumentListModel(this)),
      selection_(new KeySelectionModel(model_, [this](int row) { return keyReadAt(row); }, this))
{
    box_->table->setModel(model_);
    // Qt's own selection model goes with the view; this one holds keys.
    box_->table->setSelectionModel(selection_);
    connect(model_, &DocumentListModel::rowsMissing, this, [this] { guard_.run([this] { readShownRows(); }); });
    connect(box_->table->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (!following_ && current.isValid())
                    choose(current.row());
            });
    connect(box_->table, &QTableView::activated, this, [this](const QModelIndex& index) {
        choose(index.row());
        window_->activateWindow();
    });
    connect(box_, &DocumentListBox::filterChanged, this, &DocumentListCommand::applyFilter);
    connect(&table_, &DocumentTable::stateChanged, this, &DocumentListCommand::rereadAfterStore);
    connect(&table_, &DocumentTable::recordChanged, this, &DocumentListCommand::followForm);
}

void DocumentListCommand::openList()
{
    // Read afresh on every opening: the list does not follow the form while closed.
    if (!isShown()) {
        content_.refresh();
        content_.showOn(*box_->contentCheck);
        readAgain();
    }
    box_->open();
    followForm();
}

void DocumentListCommand::reread()
{
    if (isShown())
        readAgain();
}

EntriesWhere DocumentListCommand::shownEntries() const
{
    EntriesWhere entries;
    if (const ListWindow* window = model_->window())
        entries.condition = window->filterCondition(entries.parameters);
    return entries;
}

EntriesWhere DocumentListCommand::selectedEntries() const
{
    EntriesWhere entries = shownEntries();
    if (!selection_->keys())
        return entries;
    const QByteArray selected = selection_->keys()->condition(entries.parameters);
    entries.condition = entries.condition.isEmpty() ? selected : entries.condition + " AND " + selected;
    return entries;
}

Record DocumentListCommand::keyReadAt(int row)
{
    if (model_->keyAt(row).empty())
        guard_.run([this, row] {
            const QScopedValueRollback quiet(following_, true);
            model_->ensure(row, row);
        });
    return model_->keyAt(row);
}

void DocumentListCommand::readAgain()
{
    guard_.run([this] {
        const QScopedValueRollback quiet(following_, true);
        if (!prepareWindow())
            model_->reread();
    });
}

bool DocumentListCommand::isShown() const
{
    return box_->isVisible();
}

bool DocumentListCommand::prepareWindow()
{
    if (model_->window() || !table_.isOpen())
        return false;
    // The name, date and path first, as the model shows them, then the key.
    std::vector<ColumnInfo> columns;
    formColumns_.clear();
    for (const Field* field :
         {&table_.tTablaficherodescripcion, &table_.tTablafechaalta, &table_.tTablaficherorutafisica})
        formColumns_.push_back(size_t(field->columnIndex()));
    for (size_t i = 0; i < table_.columns().size(); ++i)
        if (table_.columns()[i].isPrimaryKey)
            formColumns_.push_back(i);
    for (size_t i : formColumns_)
        columns.push_back(table_.columns()[i]);
    auto window = std::make_unique<ListWindow>(connection_, table_.tableName(), std::move(columns),
                                               listWindowRows);
    window->setFilter(box_->filterText(), filteredColumns(), contentWordLength());
    // The form's entry is looked for next: its rows come in the same read.
    window->reset(currentKey());
    model_->setWindow(std::move(window));
    return true;
}

QStringList DocumentListCommand::filteredColumns() const
{
    // Where Buscar looks: the fields the schema marks as searched.
    QStringList names;
    for (const FieldSchema& field : DocumentosSchema::schema().fields)
        if (field.searched)
            names << field.name;
    return names;
}

std::optional<int> DocumentListCommand::contentWordLength() const
{
    const std::optional<ContentSearch> search = content_.searchFor(box_->filterText(), *box_->contentCheck);
    return search ? content_.wordLength() : std::nullopt;
}

void DocumentListCommand::readShownRows()
{
    const QScopedValueRollback quiet(following_, true);
    const auto [first, last] = box_->shownRows();
    model_->ensure(first, last);
}

void DocumentListCommand::applyFilter()
{
    guard_.run([this] {
        const QScopedValueRollback quiet(following_, true);
        if (!prepareWindow())
            model_->setFilter(box_->filterText(), filteredColumns(), contentWordLength(), currentKey());
    });
    followForm();
}

void DocumentListCommand::rereadAfterStore()
{
    // Whenever the form is back to browsing it has stored, dropped, refreshed
    // or opened: what the list shows may have changed.
    if (isShown() && table_.state() == RecordState::Browse)
        readAgain();
}

Record DocumentListCommand::currentKey() const
{
    if (!table_.isOpen() || table_.currentRow() < 0 || table_.state() == RecordState::Insert)
        return {};
    return KeyOrder(table_.columns()).keyOf(table_.rows()[size_t(table_.currentRow())]);
}

void DocumentListCommand::followForm()
{
    // While the list moves the form, the list's gesture says what is selected.
    if (!isShown() || choosing_)
        return;
    const Record key = currentKey();
    int row = -1;
    if (!key.empty())
        guard_.run([&] {
            const QScopedValueRollback quiet(following_, true);
            row = model_->locate(key);
        });
    select(row);
}

void DocumentListCommand::shareFormRows()
{
    // The rows the form has just read around the chosen entry are rows the
    // list shows next to it, unless it shows only some: a page on needs no
    // read of its own.
    if (!box_->filterText().isEmpty())
        return;
    std::vector<Record> rows;
    rows.reserve(table_.rows().size());
    for (const Record& formRow : table_.rows()) {
        Record row;
        for (size_t column : formColumns_)
            row.push_back(formRow[column]);
        rows.push_back(std::move(row));
    }
    model_->take(rows);
}

void DocumentListCommand::select(int row)
{
    const QScopedValueRollback quiet(following_, true);
    QTableView& view = *box_->table;
    if (row < 0) {
        view.selectionModel()->clear();
    } else {
        const QModelIndex index = model_->index(row, 0);
        // Entries selected in the list stay so while the form moves among
        // them, and after a gesture that added to them or took the list's
        // current entry out; a move elsewhere selects the form's entry alone.
        const bool keepSelection = view.selectionModel()->isSelected(index) ||
                                   (row == view.currentIndex().row() && selection_->lastGestureAdded());
        view.selectionModel()->setCurrentIndex(index, keepSelection ? QItemSelectionModel::NoUpdate
                                                                    : QItemSelectionModel::ClearAndSelect |
                                                                          QItemSelectionModel::Rows);
        view.scrollTo(index);
    }
}

void DocumentListCommand::choose(int row)
{
    Record chosen;
    guard_.run([this, row, &chosen] {
        // A row reached by a jump (Ctrl+End, a page away) may not be read
        // yet. The rows a few pages on either side are read now too, a step
        // before the form's window runs out there as well: the form's read,
        // which the list then shares, stays the only one of its step.
        {
            const QScopedValueRollback quiet(following_, true);
            model_->ensure(std::max(0, row - rowsAhead), row + rowsAhead);
        }
        const Record key = model_->keyAt(row);
        chosen = key;
        if (key.empty() || key == currentKey())
            return;
        const quint64 formReads = table_.windowReads();
        // Gone since the list read it: the list reads again.
        const QScopedValueRollback moving(choosing_, true);
        if (!table_.moveToKeyOf(key))
            model_->reread();
        else if (table_.windowReads() != formReads)
            shareFormRows();
    });
    // Back where the form is when the move was not made (made, the view's
    // gesture selects); once more when the view is done with the key or
    // click that chose the row, as it may still select the chosen one after
    // this.
    if (chosen.empty() || chosen != currentKey())
        followForm();
    QMetaObject::invokeMethod(this, &DocumentListCommand::followForm, Qt::QueuedConnection);
}
