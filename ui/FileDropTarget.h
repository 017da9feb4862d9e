#pragma once

#include <QObject>
#include <QUrl>

#include <functional>

class QWidget;

// Makes a whole window a place to drop files on: the window and every control
// in it hand a drop of URLs to one handler, so a file dropped on an edit box
// attaches it instead of pasting its name. Drags of plain text are left to
// the controls.
class FileDropTarget : public QObject {
    Q_OBJECT

public:
    FileDropTarget(QWidget* window, std::function<void(const QList<QUrl>&)> onDrop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(const QList<QUrl>&)> onDrop_;
};

