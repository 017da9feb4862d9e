/*
 * Binds a loopback TCP socket, reads back the port the kernel chose, and polls for clients on an
 * acceptor thread that starts one more thread per client. Shutdown rests on one atomic flag, which
 * the acceptor tests between polls and serving code reads through stopping(). Closing a client
 * socket is left to the callback.
 */
#include "relay/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

// How soon the acceptor sees that the relay is stopping.
constexpr int acceptPollMs = 20;

}

sockaddr_in loopbackAddress(quint16 port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

void sendAtOnce(int socket)
{
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

LoopbackListener::LoopbackListener(const char* owner, Serve serve, const std::function<void(int socket)>& prepare)
    : serve_(std::move(serve))
{
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket_ >= 0 && prepare)
        prepare(socket_);
    sockaddr_in address = loopbackAddress(0);
    socklen_t length = sizeof address;
    // Binding to port 0 lets the kernel pick, so getsockname() must overwrite `address` before
    // port_ is read from it.
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 16) != 0 || ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror(owner);
        std::abort();
    }
    port_ = ntohs(address.sin_port);
    acceptor_ = std::thread([this] { accept(); });
}

LoopbackListener::~LoopbackListener()
{
    stopping_.store(true);
    // Joined first because the acceptor appends to connections_; after this the loop below walks a
    // vector that no longer changes.
    acceptor_.join();
    for (std::thread& connection : connections_)
        connection.join();
    ::close(socket_);
}

void LoopbackListener::accept()
{
    while (!stopping_.load()) {
        pollfd waiting{socket_, POLLIN, 0};
        if (::poll(&waiting, 1, acceptPollMs) <= 0)
            continue;
        const int client = ::accept(socket_, nullptr, nullptr);
        // Finished threads stay here, unjoined, until destruction.
        if (client >= 0)
            connections_.emplace_back([this, client] { serve_(client); });
    }
}
