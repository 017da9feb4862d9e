#include "ui/DocumentListModel.h"

#include "common/PathNames.h"
#include "store/Field.h"
#include "ui/DbDateEdit.h"

#include <QLocale>
#include <QMetaObject>
#include <QScopeGuard>

#include <algorithm>

DocumentListModel::DocumentListModel(QObject* parent) : QAbstractTableModel(parent) {}

DocumentListModel::~DocumentListModel() = default;

void DocumentListModel::setWindow(std::unique_ptr<ListWindow> window)
{
    beginResetModel();
    window_ = std::move(window);
    count_ = window_ ? window_->count() : 0;
    endResetModel();
}

int DocumentListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count_;
}

int DocumentListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : shownColumns();
}

int DocumentListModel::shownColumns() const
{
    return window_ && window_->searchesContent() ? Content + 1 : File + 1;
}

QVariant DocumentListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Name:
        return QStringLiteral("Nombre");
    case Date:
        return QStringLiteral("Fecha");
    case File:
        return QStringLiteral("Fichero");
    case Content:
        return QStringLiteral("Contenido");
    }
    return {};
}

QVariant DocumentListModel::data(const QModelIndex& index, int role) const
{
    if (!window_ || !index.isValid() ||
        (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != Qt::ToolTipRole))
        return {};
    const Record* row = window_->row(index.row());
    if (row && role == Qt::ToolTipRole) {
        // Why the row is listed: what its file says, wherever the pointer is.
        const QString snippet = window_->snippetOf(*row);
        return snippet.isEmpty() ? QVariant() : QVariant(snippet);
    }
    if (row)
        return text(*row, index.column());
    if (role == Qt::ToolTipRole)
        return {};
    if (!missing_) {
        missing_ = true;
        // Asked while the view paints: the read waits for the event loop.
        QMetaObject::invokeMethod(const_cast<DocumentListModel*>(this), &DocumentListModel::rowsMissing,
                                  Qt::QueuedConnection);
    }
    return {};
}

QString DocumentListModel::text(const Record& row, int column) const
{
    if (column == Content)
        return window_->snippetOf(row);
    const CellValue& cell = row[size_t(column)];
    if (cell.isNull)
        return {};
    switch (column) {
    case Date:
        return DbDateEdit::toText(Field::parseServerDateTime(cell.bytes), QLocale());
    case File: {
        const QString path = QString::fromUtf8(cell.bytes);
        return path.mid(fileNameStart(path));
    }
    default:
        return QString::fromUtf8(cell.bytes);
    }
}

Record DocumentListModel::keyAt(int row) const
{
    const Record* held = window_ ? window_->row(row) : nullptr;
    return held ? window_->keyOf(*held) : Record();
}

void DocumentListModel::setFilter(const QString& text, const QStringList& columnNames,
                                  std::optional<int> contentWordLength)
{
    if (!window_)
        return;
    // The columns change with the filter: the views hear of it first.
    beginResetModel();
    window_->setFilter(text, columnNames, contentWordLength);
    lastEnsured_ = {-1, -1};
    missing_ = false;
    const auto done = qScopeGuard([this] {
        count_ = window_->count();
        endResetModel();
    });
    window_->reset();
}

void DocumentListModel::reread()
{
    lastEnsured_ = {-1, -1};
    change([](ListWindow& window) { window.reread(); });
}

void DocumentListModel::ensure(int first, int last)
{
    if (!window_ || lastEnsured_ == std::pair(first, last))
        return;
    lastEnsured_ = {first, last};
    change([first, last](ListWindow& window) { window.ensure(first, last); });
}

int DocumentListModel::locate(const Record& key)
{
    int row = -1;
    change([&](ListWindow& window) { row = window.locate(key); });
    return row;
}

void DocumentListModel::change(const std::function<void(ListWindow&)>& read)
{
    if (!window_)
        return;
    // A held row tells afterwards how far the numbers moved.
    const int anchorRow = window_->heldCount() > 0 ? window_->firstHeld() : -1;
    const Record anchorKey = anchorRow >= 0 ? window_->keyOf(*window_->row(anchorRow)) : Record();
    missing_ = false;
    // A read that fails may still have moved the window: the views follow it either way.
    const auto tell = qScopeGuard([&] { follow(anchorKey, anchorRow); });
    read(*window_);
}

void DocumentListModel::follow(const Record& anchorKey, int anchorRow)
{
    const int newCount = window_->count();
    const int anchorNow = anchorRow >= 0 ? window_->heldRowWithKey(anchorKey) : -1;
    const int shift = anchorNow >= 0 ? anchorNow - anchorRow : 0;
    if (newCount > count_) {
        beginInsertRows({}, count_, newCount - 1);
        count_ = newCount;
        endInsertRows();
    }
    if (shift != 0) {
        emit layoutAboutToBeChanged();
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        for (const QModelIndex& index : before)
            after << this->index(std::clamp(index.row() + shift, 0, count_ - 1), index.column());
        changePersistentIndexList(before, after);
        emit layoutChanged();
    }
    if (newCount < count_) {
        beginRemoveRows({}, newCount, count_ - 1);
        count_ = newCount;
        endRemoveRows();
    }
    if (count_ > 0)
        emit dataChanged(index(0, 0), index(count_ - 1, shownColumns() - 1));
}
