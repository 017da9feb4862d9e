#include "ui/DocumentListModel.h"

#include "common/PathNames.h"
#include "store/Field.h"
#include "ui/DbDateEdit.h"

#include <QLocale>

DocumentListModel::DocumentListModel(QObject* parent) : KeyWindowModel(Order::KeyOrder, parent) {}

void DocumentListModel::setWindow(std::unique_ptr<ListWindow> window)
{
    replaceWindow(std::move(window));
}

int DocumentListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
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
    }
    return {};
}

QString DocumentListModel::text(const Record& row, int column) const
{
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

void DocumentListModel::setFilter(const QString& text, const QStringList& columnNames)
{
    if (!window())
        return;
    window()->setFilter(text, columnNames);
    resetAround([](ListWindow& window) { window.reset(); });
}
