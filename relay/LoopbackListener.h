#pragma once

#include <QtGlobal>

#include <netinet/in.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

// 127.0.0.1 at `port` (0: any free one), for bind() and connect().
sockaddr_in loopbackAddress(quint16 port);

// Sends what a relay passes on at once, without Nagle's wait for an
// acknowledgement: a link carries bytes as they come.
void sendAtOnce(int socket);

// A TCP listener on a free loopback port from construction until
// destruction, which hands each connection it accepts to `serve` on a thread
// of its own. Destruction stops accepting and waits for every such thread,
// whose `serve` is to end once stopping() says so; a relay declares it as its
// last member, so the members its threads use outlive them.
class LoopbackListener {
public:
    using Serve = std::function<void(int client)>;
    // `prepare` sets options on the listening socket before it listens, which
    // the sockets it accepts take on; `owner` names it when that fails.
    LoopbackListener(const char* owner, Serve serve, const std::function<void(int socket)>& prepare = {});
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    quint16 port() const { return port_; }
    bool stopping() const { return stopping_.load(); }

private:
    void accept();

    Serve serve_;
    int socket_ = -1;
    quint16 port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};
