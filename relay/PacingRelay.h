#pragma once

#include "relay/LoopbackListener.h"

#include <QtGlobal>

#include <atomic>

// A loopback TCP relay in front of the test server that passes the bytes of
// each connection on at a set rate, as a slow link would: long enough for a
// test to act in the middle of a transfer. It listens on a port of its own
// from construction until destruction; the rate may change meanwhile, and
// cutAll() drops every connection as a failing network would, and
// refuseNew() drops each new one at once, as a server that takes no more.
// Its sockets take in little more than it may pass on, in segments of an
// Ethernet link, so that a sender's kernel sees its bytes acknowledged
// steadily at the link's rate, as on a real slow link, not megabytes at once
// into the relay's buffers.
class PacingRelay {
public:
    // `bytesPerSecond` each way; 0 passes them on unpaced.
    PacingRelay(quint16 serverPort, qint64 bytesPerSecond);
    ~PacingRelay();
    PacingRelay(const PacingRelay&) = delete;
    PacingRelay& operator=(const PacingRelay&) = delete;

    quint16 port() const { return listener_.port(); }
    void setRate(qint64 bytesPerSecond) { rate_.store(bytesPerSecond); }
    // The most an idle direction saves up and then passes on at once (by
    // default 64 KiB, enough that a client's first bytes do not queue behind
    // the pace). A small burst makes a short answer take its time at the
    // rate too, as on a real slow link; below one slice (16 KiB) the relay's
    // own waits would slow the rate itself.
    void setBurst(qint64 bytes) { burst_.store(bytes); }
    void cutAll() { cut_.store(true); }
    void refuseNew() { refusing_.store(true); }
    // The bytes passed on so far, over every connection, each way.
    qint64 bytesToServer() const { return toServer_.load(); }
    qint64 bytesToClient() const { return toClient_.load(); }

private:
    void relay(int client);

    quint16 serverPort_;
    std::atomic<qint64> rate_;
    std::atomic<qint64> burst_;
    std::atomic<bool> cut_{false};
    std::atomic<bool> refusing_{false};
    std::atomic<qint64> toServer_{0};
    std::atomic<qint64> toClient_{0};
    // Last: its threads use the members above until it is gone.
    LoopbackListener listener_;
};
