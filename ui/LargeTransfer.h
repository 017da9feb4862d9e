#pragma once

#include <QtGlobal>

class QProgressDialog;
class QString;
class QWidget;

// Transfers above this size show the user that they are progressing; shorter
// ones end before a box could be read.
constexpr qint64 largeTransferBytes = 8 * 1024 * 1024;

// A box shown over `window` for as long as a large transfer runs: captioned
// with the application title, window-modal, without Cancel (a statement half
// sent cannot be taken back safely), and shown at once. The caller sets its
// text and range, and deletes it.
QProgressDialog* newTransferBox(QWidget* window, const QString& objectName);
// Paints what changed while the transfer blocks the event loop; user input
// waits, so no other command runs meanwhile.
void repaintDuringTransfer();
