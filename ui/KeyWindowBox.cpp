/*
 * Places a dialog beside its parent window on first opening, and hands activation back to the
 * parent when it hides. setView() has to come before open() for the columns to be fitted.
 */
#include "ui/KeyWindowBox.h"

#include "ui/BesideWindow.h"
#include "ui/KeyWindowView.h"

#include <algorithm>

KeyWindowBox::KeyWindowBox(QWidget* window, QSize size, int narrowest)
    : QDialog(window), size_(size), narrowest_(narrowest)
{
    setModal(false);
}

void KeyWindowBox::setView(KeyWindowView* view, int momentColumn, std::vector<int> sharesOfRest)
{
    view_ = view;
    momentColumn_ = momentColumn;
    sharesOfRest_ = std::move(sharesOfRest);
}

void KeyWindowBox::open()
{
    // With size_ 600 wide and narrowest_ 300, room for 450 gives 450 and room for 200 gives 300.
    if (!placed_) {
        // Narrower, down to a minimum, rather than over the window.
        const int width = std::clamp(roomBesideWindow(*parentWidget()), narrowest_, size_.width());
        setGeometry(besideWindow(*parentWidget(), QSize(width, size_.height())));
    }
    show();
    // Fitted after show(), because fitColumns() divides up the viewport's actual width.
    if (!placed_ && view_) {
        view_->fitColumns(momentColumn_, sharesOfRest_);
        placed_ = true;
    }
    raise();
    activateWindow();
    if (view_)
        view_->setFocus();
}

void KeyWindowBox::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Back to the window, whatever the window manager would pick next.
    if (parentWidget()->isVisible())
        parentWidget()->activateWindow();
}
