/*
 * Drives the document list through its menu action and through key events sent to its widgets, and
 * times each step until a condition on the list's model or window holds. All sections work on the
 * same box, one after another, so each puts the list where it has to start before its clock runs.
 * The filter section clears its filter again, which is why the scroll at the end and the printed
 * row count go by the unfiltered list.
 */
#include "bench/ListProbe.h"

#include "bench/AbsentText.h"
#include "bench/ProbeOutput.h"
#include "bench/ShownClock.h"
#include "ui/DocumentListBox.h"
#include "ui/UnidadMenuPrincipal.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>

#include <cstdio>
#include <functional>

namespace bench {

namespace {

// sendEvent delivers at once and straight to the widget, so the key has been handled when this
// returns and the keyboard focus plays no part.
void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &down);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &up);
}

// The waits below take an empty text to mean that the row has not been read yet.
QString shownText(QTableView& view, int row)
{
    return view.model()->index(row, 0).data().toString();
}


}

int runListProbe(TformMenuPrincipal& window, int reps)
{
    auto* open = window.findChild<QAction*>(QStringLiteral("documentListAction"));
    auto* box = window.findChild<DocumentListBox*>(QStringLiteral("DocumentListBox"));
    if (!open || !box)
        return 1;
    QTableView& view = *box->table;
    // Being exposed is not enough: the first row must have its text too. The window handle is
    // tested first because it is null until the native window exists.
    const double opened = shown::secondsUntil([open] { open->trigger(); },
                                [&] { return box->windowHandle() && box->windowHandle()->isExposed() &&
                                             !shownText(view, 0).isEmpty(); },
                                *box);
    printValues("list_open", {opened});

    const auto lastRow = [&view] { return view.model()->rowCount() - 1; };
    std::vector<double> ctrlEnd, pageDown, filter;
    for (int i = 0; i < reps; ++i) {
        // The way back to the top is left out of the time.
        press(&view, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // Both parts are needed, as the cursor can stand on the last row before that row's text is
        // there.
        ctrlEnd.push_back(shown::secondsUntil([&] { press(&view, Qt::Key_End, Qt::ControlModifier); },
                                [&] { return view.currentIndex().row() == lastRow() &&
                                             !shownText(view, lastRow()).isEmpty(); },
                                *box));
    }
    press(&view, Qt::Key_Home, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The pages follow one another from the top without going back: 3 repetitions give 60 steps.
    for (int i = 0; i < 20 * reps; ++i)
        pageDown.push_back(shown::secondsUntil([&] { press(&view, Qt::Key_PageDown); },
                                 [&] { return !shownText(view, view.currentIndex().row()).isEmpty(); }, *box));
    for (int i = 0; i < reps; ++i) {
        // The text is set before the clock starts, so only the Return that applies it is timed.
        box->filterBox->setText(absentText);
        filter.push_back(shown::secondsUntil([&] { press(box->filterBox, Qt::Key_Return); },
                               [&] { return view.model()->rowCount() == 0; }, *box));
        box->filterBox->setText(QString());
        press(box->filterBox, Qt::Key_Return);
    }
    printValues("ctrl_end", ctrlEnd);
    printValues("page_down", pageDown);
    printValues("filter_none", filter);

    // End to end by the scroll bar, as a user dragging it would.
    QScrollBar& bar = *view.verticalScrollBar();
    // 101 positions, both ends included: on a bar from 0 to 1000, step 37 sets 370.
    for (int step = 0; step <= 100; ++step) {
        bar.setValue(bar.minimum() + (bar.maximum() - bar.minimum()) * step / 100);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    std::printf("list_rows=%d\n", view.model()->rowCount());
    return 0;
}

}
