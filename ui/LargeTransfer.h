#pragma once

#include "store/WorkerTransfer.h"

class QProgressDialog;
class QString;
class QWidget;

// Transfers above this size show the user how far they have got and can be
// cancelled; they run on a worker, so the window keeps painting. Shorter ones
// end before a box could be read.
constexpr qint64 largeTransferBytes = workerTransferBytes;

// A box shown over `window` for as long as a large transfer runs: captioned
// with the application title, window-modal, with "Cancelar" (Esc presses it),
// and shown at once. The caller sets its text and range, and deletes it.
QProgressDialog* newTransferBox(QWidget* window, const QString& objectName);
