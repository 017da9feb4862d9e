#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

// Runs `answer` on the next modal widget once it is up, from inside the
// modal loop that shows it. A modal that is not up by the deadline fails the
// test, and the polling stops there: it must not answer a later test's modal
// with a lambda whose captures are gone.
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
        if (modal)
            answer(modal);
        else
            QTest::qFail("no modal window showed before the deadline", __FILE__, __LINE__);
    });
    timer->start(20);
}
