#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>
#include <QWindow>

#include <chrono>
#include <functional>

// Shared by the two window probes (the program's own and Qt's form stack):
// the moment a window is on screen, on the clock bench measures from.
namespace shown {

// The clock bench's monotonicSeconds() reads, so the two can be subtracted.
inline double monotonicSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Shown means exposed and painted once, not merely asked to show. Gives the
// moment, or a negative value when the window was not exposed within 10 s.
inline double waitUntilShown(QWidget& window)
{
    auto exposed = [&window] { return window.windowHandle() && window.windowHandle()->isExposed(); };
    QElapsedTimer waited;
    waited.start();
    do
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (!exposed() && waited.elapsed() < 10000);
    QCoreApplication::processEvents();
    return exposed() ? monotonicSeconds() : -1;
}

// Seconds from `step` until `done` holds with every posted event handled
// and `painted` painted.
inline double secondsUntil(const std::function<void()>& step, const std::function<bool()>& done, QWidget& painted)
{
    const double start = monotonicSeconds();
    step();
    do
        QCoreApplication::processEvents();
    while (!done());
    painted.repaint();
    return monotonicSeconds() - start;
}

}
