#include "ui/HistoryCommand.h"

#include "common/PathNames.h"
#include "store/DocumentHistory.h"
#include "store/DocumentTable.h"
#include "store/VersionFile.h"
#include "ui/AttachmentCommands.h"
#include "ui/AttachmentOpening.h"
#include "ui/DbDateEdit.h"
#include "ui/EventGuard.h"
#include "ui/HistoryBox.h"
#include "ui/HistoryListModel.h"
#include "ui/KeyWindowView.h"
#include "ui/UiTexts.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPushButton>

namespace {

// Rows read at a time: a few screens of the list.
constexpr int versionWindowRows = 100;

// The same order as the headings given to the model in the constructor and the texts of the extra
// row in readVersions().
enum VersionListColumn { WhenColumn, WhoColumn, WhatColumn };

// Written as the date box writes it, in the application's default locale; null gives an empty
// text.
QString dateText(const CellValue& value)
{
    return value.isNull ? QString() : DbDateEdit::toText(Field::parseServerDateTime(value.bytes), QLocale());
}

QString versionCell(const Record& row, int column)
{
    switch (column) {
    case WhenColumn:
        return dateText(row[DocumentHistory::When]);
    case WhoColumn:
        return UiTexts::changedBy(QString::fromUtf8(row[DocumentHistory::Author].bytes),
                                  QString::fromUtf8(row[DocumentHistory::Login].bytes));
    // WhatColumn comes here, so the function returns a text whatever the column.
    default:
        return UiTexts::changeDescription(row[DocumentHistory::Kind].bytes, row[DocumentHistory::Changed].bytes,
                                          row[DocumentHistory::FileChange].bytes,
                                          !row[DocumentHistory::Origin].isNull);
    }
}

// A value the history gave back, put into a field as it was stored.
void assign(Field& field, const CellValue& value)
{
    // Null and empty text are kept apart: an empty value is set as text, and only null clears the
    // field.
    if (value.isNull)
        field.clear();
    else
        field.setAsString(QString::fromUtf8(value.bytes));
}

}

HistoryCommand::HistoryCommand(QWidget* window, DbConnection& connection, DocumentTable& table, EventGuard& guard,
                               AttachmentCommands& attachments, QAction* action)
    : QObject(window), window_(window), connection_(connection), table_(table), guard_(guard),
      attachments_(attachments), action_(action),
      box_(new HistoryBox(window)),
      model_(new HistoryListModel({QStringLiteral("Fecha del cambio"), QStringLiteral("Usuario"),
                                   QStringLiteral("Cambios")},
                                  &versionCell, this))
{
    box_->versionList->setModel(model_);
    connect(model_, &HistoryListModel::rowsMissing, this, [this] { guard_.run([this] { readShownRows(); }); });
    connect(box_->versionList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HistoryCommand::showSelected);
    connect(box_, &HistoryBox::restoreRequested, this, &HistoryCommand::restore);
    connect(box_, &HistoryBox::downloadRequested, this, &HistoryCommand::download);
    connect(box_, &HistoryBox::openRequested, this, &HistoryCommand::open);
    // Whenever the form moves, stores, drops or re-reads, the versions may
    // be of another entry, or one more.
    connect(&table_, &DocumentTable::recordChanged, this, [this] {
        if (isShown())
            readVersions();
    });
    connect(&table_, &DocumentTable::stateChanged, this, [this] {
        if (isShown() && table_.state() == RecordState::Browse)
            readVersions();
    });
}

void HistoryCommand::openHistory()
{
    // A disabled action does not trigger; this stops a direct call as well.
    if (!action_->isEnabled())
        return;
    // Read afresh on every opening: the box does not follow the form while closed.
    if (!isShown())
        readVersions();
    box_->open();
}

bool HistoryCommand::isShown() const
{
    return box_->isVisible();
}

// Null stands for no stored entry to ask about: a closed table, no current row, or a new record
// still being inserted.
CellValue HistoryCommand::currentKey() const
{
    if (!table_.isOpen() || table_.currentRow() < 0 || table_.state() == RecordState::Insert)
        return CellValue::null();
    return table_.rows()[size_t(table_.currentRow())][size_t(table_.tTablacodigo.columnIndex())];
}

void HistoryCommand::readVersions()
{
    guard_.run([this] {
        // Kept for the later reads, which must speak of the entry listed here even if the form has
        // moved on; restore() compares the two.
        key_ = currentKey();
        box_->showEntry(key_.isNull ? QString() : table_.tTablaficherodescripcion.asString());
        if (key_.isNull)
            return model_->setWindow(nullptr);
        const DocumentHistory history(connection_);
        // An entry older than its history gets one more row, with the first two cells empty and a
        // text in the third.
        std::optional<QStringList> beforeHistory;
        if (history.predatesHistory(key_))
            beforeHistory = QStringList{QString(), QString(), UiTexts::beforeHistory()};
        model_->setWindow(history.versions(key_, versionWindowRows), std::move(beforeHistory));
        // The newest first: read from the end of the key order.
        model_->ensure(0, 0);
    });
    // The newest version, the entry as it is, is the one shown first.
    const QModelIndex newest = model_->index(0, 0);
    // A change of current row calls showSelected() through the selection model. When row 0 is
    // current already, or the list is empty, no such signal comes, so it is called directly.
    if (newest.isValid() && box_->versionList->currentIndex() != newest)
        box_->versionList->setCurrentIndex(newest);
    else
        showSelected();
}

void HistoryCommand::readShownRows()
{
    const auto [first, last] = box_->versionList->shownRows();
    model_->ensure(first, last);
    // A row chosen before it was read shows its values once it is.
    if (!detailsShown_)
        showSelected();
}

// Three outcomes. `selected` false: no entry, no current row, or a row not read yet. True with a
// record: a change in the history. True without one: the extra last row, asked about before
// rowAt() because a null row there would pass for one not read yet.
std::optional<Record> HistoryCommand::selectedChange(bool& selected) const
{
    const QModelIndex current = box_->versionList->currentIndex();
    selected = current.isValid() && !key_.isNull;
    if (!selected || model_->isLastRowOfItsOwn(current.row()))
        return std::nullopt;
    const Record* row = model_->rowAt(current.row());
    selected = row != nullptr;
    // A copy, so it stays valid if the model replaces its rows while the caller works.
    return row ? std::optional<Record>(*row) : std::nullopt;
}

void HistoryCommand::showSelected()
{
    bool selected = false;
    const std::optional<Record> change = selectedChange(selected);
    // Emptied before reading, so a failure does not leave the previous version's values beside the
    // new selection.
    shownPath_.clear();
    box_->showVersion({}, {}, {}, {});
    // False while the current row has no version to show, as when it is not read yet;
    // readShownRows() then calls here again. With no current row there is nothing to wait for.
    detailsShown_ = selected || !box_->versionList->currentIndex().isValid();
    if (selected)
        guard_.run([&] {
            const DocumentVersion version =
                DocumentHistory(connection_).version(key_, change ? &*change : nullptr);
            // The whole path is kept for download() and open(), while the box shows only its end:
            // with a start of 5, "docs/acta.pdf" reads "acta.pdf".
            shownPath_ = QString::fromUtf8(version.path.bytes);
            box_->showVersion(QString::fromUtf8(version.name.bytes), dateText(version.date),
                              QString::fromUtf8(version.remarks.bytes), shownPath_.mid(fileNameStart(shownPath_)));
        });
    updateButtons();
}

void HistoryCommand::updateButtons()
{
    bool selected = false;
    // Only the flag matters here: the extra row has no record, yet its buttons work.
    selectedChange(selected);
    for (QPushButton* button : {box_->restoreButton, box_->downloadButton, box_->openButton})
        button->setEnabled(selected);
}

void HistoryCommand::restore()
{
    guard_.run([this] {
        bool selected = false;
        const std::optional<Record> change = selectedChange(selected);
        if (!selected || !(currentKey() == key_))
            return;
        const Record* changeRow = change ? &*change : nullptr;
        const DocumentVersion version = DocumentHistory(connection_).version(key_, changeRow);
        // The file first: read when the version kept one of its own, under
        // the progress box when large, and a Cancelar there changes nothing.
        const VersionFile file(connection_, key_, changeRow);
        std::optional<QByteArray> bytes;
        if (!file.isTheEntrysOwn()) {
            bytes.emplace();
            if (const qint64 size = file.dataSize(); size > 0)
                attachments_.withContent(file, size, [&](const QByteArray& content) { *bytes = content; });
        }
        putInForm(version, bytes);
        window_->activateWindow();
    });
}

void HistoryCommand::putInForm(const DocumentVersion& version, const std::optional<QByteArray>& file)
{
    // An edit already under way goes on, with these fields overwritten; nothing is stored here.
    if (!table_.isEditing())
        table_.edit();
    assign(table_.tTablaficherodescripcion, version.name);
    assign(table_.tTablafechaalta, version.date);
    assign(table_.tTablaobservacion, version.remarks);
    assign(table_.tTablaficherorutafisica, version.path);
    // The entry's own file stays on the server, unchanged.
    if (file)
        table_.tTablaficherocontenido.setAsBytes(*file);
    else
        table_.tTablaficherocontenido.revert();
}

void HistoryCommand::download()
{
    guard_.run([this] {
        bool selected = false;
        const std::optional<Record> change = selectedChange(selected);
        // shownPath_ goes with the selected row, because showSelected() sets it anew at each
        // change of row.
        if (selected)
            attachments_.downloadFrom(VersionFile(connection_, key_, change ? &*change : nullptr), shownPath_);
    });
}

void HistoryCommand::open()
{
    guard_.run([this] {
        bool selected = false;
        const std::optional<Record> change = selectedChange(selected);
        if (!selected)
            return;
        // A folder of the version's own, so a copy of the entry's current
        // file the user has open stays as it is.
        const QString version = change ? QString::fromUtf8((*change)[DocumentHistory::VersionId].bytes)
                                       : QStringLiteral("anterior");
        // For key 12 and version 7 the name given to entryFolder() is "12-version-7"; for the
        // extra row it is "12-version-anterior".
        attachments_.openFrom(VersionFile(connection_, key_, change ? &*change : nullptr), shownPath_,
                              AttachmentOpening::entryFolder(QString::fromUtf8(key_.bytes) +
                                                             QStringLiteral("-version-") + version));
    });
}
