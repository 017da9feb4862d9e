#pragma once

#include "store/WorkerTransfer.h"

class QProgressDialog;
class QString;
class QWidget;

// A box shown over `window` for as long as a large transfer runs (one over
// workerTransferBytes, which runs on a worker, so the window keeps painting;
// a shorter one ends before a box could be read): captioned
// with the application title, window-modal, with "Cancelar" (Esc presses it),
// and shown at once. The caller sets its text and range, and deletes it.
QProgressDialog* newTransferBox(QWidget* window, const QString& objectName);
