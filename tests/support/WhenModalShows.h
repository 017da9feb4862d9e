#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

namespace WhenModalShowsDetail {

// How long a modal may stay up after its answer: long enough for an answer
// that opens a second modal (a question over a file dialog) to see that one
// answered too.
constexpr std::chrono::seconds closeDeadline{10};

// An answer that went wrong (a failed check inside it, a button it did not
// find) leaves its modal up, and the test would wait in the modal's loop
// until CTest gives up minutes later: close the modal and fail the test now.
inline void closeIfStillUp(QWidget* modal)
{
    // A child of the modal: a modal that goes away takes its watch with it.
    auto* timer = new QTimer(modal);
    QObject::connect(timer, &QTimer::timeout, [timer, modal, left = QDeadlineTimer(closeDeadline)] {
        if (modal->isVisible() && !left.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (!modal->isVisible())
            return;
        QTest::qFail("the modal window was still open after its answer", __FILE__, __LINE__);
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    });
    timer->start(20);
}

}

// Runs `answer` on the next modal widget once it is up, from inside the
// modal loop that shows it. A modal that is not up by the deadline fails the
// test, and the polling stops there: it must not answer a later test's modal
// with a lambda whose captures are gone. A modal still up seconds after its
// answer fails the test too, and is closed so that the test goes on.
inline void whenModalShows(std::function<void(QWidget*)> answer,
                           std::chrono::milliseconds deadline = std::chrono::seconds(30))
{
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, answer, left = QDeadlineTimer(deadline)] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal && !left.hasExpired())
            return;
        timer->stop();
        timer->deleteLater();
        if (!modal) {
            QTest::qFail("no modal window showed before the deadline", __FILE__, __LINE__);
            return;
        }
        WhenModalShowsDetail::closeIfStillUp(modal);
        answer(modal);
    });
    timer->start(20);
}
