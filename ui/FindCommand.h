#pragma once

#include <QObject>

class ContentSearchOption;
class RecordTable;
class EventGuard;
class FindBox;
class QWidget;

// Find in the catalogue: Ctrl+F opens the "Buscar" box, F3 and Shift+F3 repeat
// its search forwards and backwards (the window's actions, in createActions). The server searches every entry, and the
// entry found becomes current through the table's own move, so an edited
// record is stored or dropped as for any move. With "También en el
// contenido" checked, an entry whose file's text holds the words matches too.
class FindCommand : public QObject {
    Q_OBJECT

public:
    FindCommand(QWidget* window, RecordTable& table, EventGuard& guard, ContentSearchOption& content);

    FindBox* box() const { return box_; }
    void openBox();
    // Searches for the box's text; without one, opens the box instead.
    void find(bool forward);

private:
    void search(bool forward);

    RecordTable& table_;
    EventGuard& guard_;
    ContentSearchOption& content_;
    FindBox* box_;
};
