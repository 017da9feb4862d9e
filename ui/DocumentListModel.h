#pragma once

#include "store/ListWindow.h"

#include <QAbstractTableModel>

#include <functional>
#include <memory>
#include <optional>

// The documents as the list shows them: one row per entry of the list's
// window (store/ListWindow), with its name, its date as the date box shows
// it and the file name part of its path; while the filter searches the
// files' text, also "Contenido", the text around the first word found
// there, which is each cell's tooltip too. The model never reads: a row not
// held shows blank and asks, through rowsMissing(), for the rows shown to be
// read, which its owner does with ensure() where an error can be shown.
class DocumentListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { Name, Date, File, Content };

    explicit DocumentListModel(QObject* parent = nullptr);
    ~DocumentListModel() override;

    // The window read from, its first three columns the name, date and path;
    // none: no rows.
    void setWindow(std::unique_ptr<ListWindow> window);
    ListWindow* window() const { return window_.get(); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Reads from the start again, only the entries holding `text` (all for
    // none); with `contentWordLength`, also those whose file's text holds it.
    void setFilter(const QString& text, const QStringList& columnNames,
                   std::optional<int> contentWordLength = std::nullopt);
    // Reads again the number of rows and the rows held.
    void reread();
    void ensure(int first, int last);
    // The row of the entry with `key`, read when it is not held; -1 when the
    // list does not show it.
    int locate(const Record& key);
    // The key of a held row; empty when the row is not held.
    Record keyAt(int row) const;

signals:
    // Rows were asked for that are not held; sent once until the next read.
    void rowsMissing();

private:
    QString text(const Record& row, int column) const;
    int shownColumns() const;
    // Runs a read of the window and tells the views how its rows moved.
    void change(const std::function<void(ListWindow&)>& read);
    void follow(const Record& anchorKey, int anchorRow);

    std::unique_ptr<ListWindow> window_;
    int count_ = 0;
    mutable bool missing_ = false;
    // The last range ensure() read for; asked again, it is not read again.
    std::pair<int, int> lastEnsured_{-1, -1};
};
