#pragma once

#include <QTableView>

#include <vector>

// A table of rows read from the server a key window at a time
// (store/ListWindow), as the history's windows show them: whole rows
// selected one at a time, read only, and every row as high as the font, so
// the view finds a row by its number alone whatever the number of rows.
class KeyWindowView : public QTableView {
public:
    explicit KeyWindowView(QWidget* parent);

    // Typing a row's start would look through every row the view has, which
    // on a long list are rows never read: letters go nowhere.
    void keyboardSearch(const QString&) override {}

    // The rows the view shows now, first and last.
    std::pair<int, int> shownRows() const;

    // Once shown: the column `momentColumn` as wide as a date and time
    // shows, each other column but the last its share, in percent, of the
    // rest; the last stretches over what remains.
    void fitColumns(int momentColumn, const std::vector<int>& sharesOfRest);
};
