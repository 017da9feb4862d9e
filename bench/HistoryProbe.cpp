/*
 * Triggers each command on the window it is given and waits until the box is exposed with data in
 * it, then hides the box for the next round. Both boxes go through the same timing loop; only the
 * history also waits for a value field.
 */
#include "bench/HistoryProbe.h"

#include "bench/ProbeOutput.h"
#include "bench/ShownClock.h"
#include "ui/DeletedDocumentsBox.h"
#include "ui/DeletedDocumentsCommand.h"
#include "ui/HistoryBox.h"
#include "ui/HistoryCommand.h"
#include "ui/KeyWindowView.h"
#include "ui/UnidadMenuPrincipal.h"

#include <QAction>
#include <QLineEdit>

#include <cstdio>

namespace bench {

namespace {

// Opened: on screen, its newest row shown and, for the history, that
// version's values read.
std::vector<double> openings(QAction& command, QDialog& box, KeyWindowView& view, QLineEdit* values, int reps)
{
    std::vector<double> seconds;
    // An index outside the model yields an empty string, so the wait goes on until the first row
    // has arrived; a list without rows would never meet it.
    const auto shownRow = [&view] { return view.model()->index(0, 0).data().toString(); };
    for (int i = 0; i < reps; ++i) {
        seconds.push_back(shown::secondsUntil(
            [&command] { command.trigger(); },
            [&] {
                return box.windowHandle() && box.windowHandle()->isExposed() && !shownRow().isEmpty() &&
                       (!values || !values->text().isEmpty());
            },
            box));
        box.hide();
        // Lets the hiding take effect, so that it is not part of the next timing.
        QCoreApplication::processEvents();
    }
    return seconds;
}

}

int runHistoryProbe(TformMenuPrincipal& window, int reps)
{
    QAction& history = *window.history()->action();
    QAction& deleted = *window.deletedDocuments()->action();
    // Nothing is printed when either command is disabled.
    if (!history.isEnabled() || !deleted.isEnabled())
        return 1;
    HistoryBox& historyBox = *window.history()->box();
    DeletedDocumentsBox& deletedBox = *window.deletedDocuments()->box();
    printValues("history_open", openings(history, historyBox, *historyBox.versionList, historyBox.nameBox, reps));
    printValues("deleted_open", openings(deleted, deletedBox, *deletedBox.deletedList, nullptr, reps));
    std::printf("history_rows=%d\ndeleted_rows=%d\n", historyBox.versionList->model()->rowCount(),
                deletedBox.deletedList->model()->rowCount());
    return 0;
}

}
