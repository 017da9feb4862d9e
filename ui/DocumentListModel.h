#pragma once

#include "ui/KeyWindowModel.h"

#include <optional>

// The documents as the list shows them, in key order: one row per entry of
// the list's window (store/ListWindow), with its name, its date as the date
// box shows it and the file name part of its path; while the filter searches
// the files' text, also "Contenido", the text around the first word found
// there, which is each cell's tooltip too.
class DocumentListModel : public KeyWindowModel {
    Q_OBJECT

public:
    enum Column { Name, Date, File, Content };

    explicit DocumentListModel(QObject* parent = nullptr);

    // The window read from, its first three columns the name, date and path;
    // none: no rows.
    void setWindow(std::unique_ptr<ListWindow> window);

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Reads from the start again, only the entries holding `text` (all for
    // none); with `contentWordLength`, also those whose file's text holds it;
    // and the rows around the entry with `near` (see ListWindow::reset).
    void setFilter(const QString& text, const QStringList& columnNames,
                   std::optional<int> contentWordLength = std::nullopt, const Record& near = {});
    // Rows of every entry, in key order, read elsewhere (see ListWindow::take).
    void take(const std::vector<Record>& rows);

protected:
    QString text(const Record& row, int column) const override;
};
