#include "ui/DeletedDocumentsCommand.h"

#include "common/PathNames.h"
#include "store/DocumentHistory.h"
#include "store/DocumentTable.h"
#include "ui/DbDateEdit.h"
#include "ui/DeletedDocumentsBox.h"
#include "ui/EventGuard.h"
#include "ui/HistoryListModel.h"
#include "ui/KeyWindowView.h"
#include "ui/ModalDialogs.h"
#include "ui/UiTexts.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QPushButton>

namespace {

// Rows read at a time: a few screens of the list.
constexpr int deletedWindowRows = 100;

// The order matches the four headings given to the model in the constructor and the proportions
// the box passes to setView; change them together.
enum DeletedListColumn { NameColumn, WhenColumn, WhoColumn, FileColumn };

QString deletedCell(const Record& row, int column)
{
    switch (column) {
    case NameColumn:
        return QString::fromUtf8(row[DocumentHistory::DeletedName].bytes);
    case WhenColumn: {
        const CellValue& when = row[DocumentHistory::DeletedWhen];
        // A null moment gives an empty cell and never reaches the parser.
        return when.isNull ? QString() : DbDateEdit::toText(Field::parseServerDateTime(when.bytes), QLocale());
    }
    case WhoColumn:
        return UiTexts::changedBy(QString::fromUtf8(row[DocumentHistory::DeletedAuthor].bytes),
                                  QString::fromUtf8(row[DocumentHistory::DeletedLogin].bytes));
    default: {
        const QString path = QString::fromUtf8(row[DocumentHistory::DeletedPath].bytes);
        // For "docs/carta.pdf", whose file name starts at index 5, the cell shows "carta.pdf".
        return path.mid(fileNameStart(path));
    }
    }
}

}

DeletedDocumentsCommand::DeletedDocumentsCommand(QWidget* window, DbConnection& connection, DocumentTable& table,
                                                 EventGuard& guard, ModalDialogs& dialogs, QAction* action)
    : QObject(window), connection_(connection), table_(table), guard_(guard), dialogs_(dialogs),
      action_(action), box_(new DeletedDocumentsBox(window)),
      model_(new HistoryListModel({QStringLiteral("Nombre"), QStringLiteral("Borrado"), QStringLiteral("Por"),
                                   QStringLiteral("Fichero")},
                                  &deletedCell, this))
{
    box_->deletedList->setModel(model_);
    connect(model_, &HistoryListModel::rowsMissing, this, [this] { guard_.run([this] { readShownRows(); }); });
    connect(box_, &DeletedDocumentsBox::recoverRequested, this, &DeletedDocumentsCommand::recoverSelected);
    connect(box_->deletedList->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { box_->recoverButton->setEnabled(current.isValid()); });
    // A delete in the form adds to the list, whoever sees it open.
    connect(&table_, &DocumentTable::recordChanged, this, [this] {
        if (box_->isVisible())
            guard_.run([this] { model_->reread(); });
    });
}

void DeletedDocumentsCommand::openBox()
{
    // openBox is public, so a direct call has to meet the same condition as the menu item.
    if (!action_->isEnabled())
        return;
    // Read afresh on every opening: the box does not follow changes while closed.
    if (!box_->isVisible())
        readEntries();
    box_->open();
}

void DeletedDocumentsCommand::readEntries()
{
    guard_.run([this] {
        model_->setWindow(DocumentHistory(connection_).deletedEntries(deletedWindowRows));
        // The newest first: read from the end of the key order.
        model_->ensure(0, 0);
    });
    const QModelIndex newest = model_->index(0, 0);
    if (newest.isValid())
        box_->deletedList->setCurrentIndex(newest);
    // Set directly because currentRowChanged tells only of changes: with an empty list no row
    // becomes current and the signal may not come.
    box_->recoverButton->setEnabled(box_->deletedList->currentIndex().isValid());
}

void DeletedDocumentsCommand::readShownRows()
{
    const auto [first, last] = box_->deletedList->shownRows();
    model_->ensure(first, last);
}

void DeletedDocumentsCommand::recoverSelected()
{
    const Record* deleted = model_->rowAt(box_->deletedList->currentIndex().row());
    if (!deleted)
        return;
    // Copied out before the reread below, which may replace the record `deleted` points to; the
    // name and old key are still needed for the message.
    const QString name = QString::fromUtf8((*deleted)[DocumentHistory::DeletedName].bytes);
    const QByteArray oldKey = (*deleted)[DocumentHistory::DeletedKey].bytes;
    const qint64 deletion = (*deleted)[DocumentHistory::DeletionId].bytes.toLongLong();
    RecoveredEntry entry;
    if (!guard_.run([&] { entry = DocumentHistory(connection_).recover(deletion); }))
        return;
    // Guarded apart from the recovery, so a failed reread stops neither the move to the entry nor
    // the message.
    guard_.run([this] { model_->reread(); });
    // Put back whatever happens next: a form that cannot leave the entry it
    // is editing says why, and the user is still told.
    guard_.run([&] { makeCurrent(entry.key.bytes); });
    const QString key = QString::fromUtf8(entry.key.bytes);
    // If key 12 was free, the message names just 12; if it was taken and the entry got 57, it
    // names both.
    dialogs_.showInformation(entry.keptKey ? UiTexts::recovered(name, key)
                                           : UiTexts::recoveredWithNewKey(name, QString::fromUtf8(oldKey), key));
}

void DeletedDocumentsCommand::makeCurrent(const QByteArray& key)
{
    // The form finds entries by their primary key; the history knows them by
    // `codigo`, which is that key in the catalogue the scripts make.
    std::vector<const ColumnInfo*> keyColumns;
    for (const ColumnInfo& column : table_.columns())
        if (column.isPrimaryKey)
            keyColumns.push_back(&column);
    // The size test comes first because front() needs a non-empty vector; a table with no primary
    // key or a two-column one stops there. The name comparison ignores case, so "CODIGO" matches
    // "codigo".
    const bool keyedByCode = keyColumns.size() == 1 &&
                             keyColumns.front()->name.compare(table_.tTablacodigo.fieldName(), Qt::CaseInsensitive) == 0;
    // The move is tried only when the key fits; if it does not, or the move returns false, the
    // table is refreshed instead.
    if (!keyedByCode || !table_.moveToKeyOf({CellValue::of(key)}))
        table_.refresh();
}
