#pragma once

#include "relay/LoopbackListener.h"

#include <QtGlobal>

#include <atomic>
#include <chrono>

// A loopback TCP relay in front of a server that holds every byte a set time
// in each direction, as a distant link (a VPN, another building) would, and
// counts the round trips its clients make. A round trip starts each time a
// client speaks after the server has spoken to it, so requests sent together,
// before any answer, count once, however many packets they take. It listens
// on a port of its own from construction until destruction.
class DelayRelay {
public:
    DelayRelay(quint16 serverPort, std::chrono::milliseconds oneWay);
    ~DelayRelay();
    DelayRelay(const DelayRelay&) = delete;
    DelayRelay& operator=(const DelayRelay&) = delete;

    quint16 port() const { return listener_.port(); }
    // Takes effect for the bytes that arrive from then on.
    void setDelay(std::chrono::milliseconds oneWay) { delayMs_.store(oneWay.count()); }
    // Over every connection since the relay started.
    int roundTrips() const { return roundTrips_.load(); }
    int connections() const { return connections_.load(); }
    // The next request a client sends is lost with its connection, as when
    // the server went away just as it was sent: the connection closes and
    // nothing reaches the server.
    void dropAtNextRequest() { dropping_.store(true); }

private:
    void relay(int client);

    quint16 serverPort_;
    std::atomic<qint64> delayMs_;
    std::atomic<bool> dropping_{false};
    std::atomic<int> roundTrips_{0};
    std::atomic<int> connections_{0};
    // Last: its threads use the members above until it is gone.
    LoopbackListener listener_;
};
