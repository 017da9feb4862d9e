/*
 * Turns the records of a key window into the headers, cell texts and tooltips of a table view.
 * text() words a cell from the record's bytes, while data() answers the tooltip role itself and
 * leaves the others to the base class. Whether the filter searches content decides the column
 * count, so a new filter goes through a reset of the model.
 */
#include "ui/DocumentListModel.h"

#include "common/AttachmentFile.h"
#include "store/Field.h"
#include "ui/ShownDateTime.h"

#include <QLocale>

DocumentListModel::DocumentListModel(QObject* parent) : KeyWindowModel(Order::KeyOrder, parent) {}

void DocumentListModel::setWindow(std::unique_ptr<ListWindow> window)
{
    replaceWindow(std::move(window));
}

int DocumentListModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // The enum values are the column indexes: File + 1 gives 3 columns, Content + 1 gives 4.
    return window() && window()->searchesContent() ? Content + 1 : File + 1;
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
    if (role != Qt::ToolTipRole)
        return KeyWindowModel::data(index, role);
    // Why the row is listed: what its file says, wherever the pointer is.
    const Record* row = index.isValid() ? rowAt(index.row()) : nullptr;
    const QString snippet = row ? window()->snippetOf(*row) : QString();
    return snippet.isEmpty() ? QVariant() : QVariant(snippet);
}

QString DocumentListModel::text(const Record& row, int column) const
{
    // Taken before the record is indexed: Content is 3, and row[3] is a key column in the window
    // DocumentListCommand builds.
    if (column == Content)
        return window()->snippetOf(row);
    const CellValue& cell = row[size_t(column)];
    if (cell.isNull)
        return {};
    switch (column) {
    case Date:
        return ShownDateTime(QLocale()).text(Field::parseServerDateTime(cell.bytes));
    case File:
        return AttachmentFile::fileNamePart(QString::fromUtf8(cell.bytes));
    default:
        return QString::fromUtf8(cell.bytes);
    }
}

void DocumentListModel::setFilter(const QString& text, const QStringList& columnNames,
                                  std::optional<int> contentWordLength, const Record& near)
{
    // With no window the filter is not kept; DocumentListCommand sets it on the window it makes
    // later.
    if (!window())
        return;
    // The columns change with the filter: the views hear of it in the reset.
    resetAround([&](ListWindow& window) {
        // Set before the reset, which then works with the new filter.
        window.setFilter(text, columnNames, contentWordLength);
        window.reset(near);
    });
}

void DocumentListModel::take(const std::vector<Record>& rows)
{
    change([&](ListWindow& window) { window.take(rows); });
}
