#include "relay/PacingRelay.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

// A slice small enough that a paced link sends a steady stream, not bursts.
constexpr qint64 sliceBytes = 16 * 1024;
constexpr int pollMs = 20;
// What each of the relay's sockets may hold unread, and the segment size of
// an Ethernet link rather than loopback's 64 KiB: set before the connection
// is made, so that the peer sees a small window opening a segment at a time
// and its acknowledged bytes grow steadily, as over a real network.
constexpr int receiveBufferBytes = 64 * 1024;
constexpr int segmentBytes = 1448;

void behaveLikeANetwork(int socket)
{
    ::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &receiveBufferBytes, sizeof receiveBufferBytes);
    ::setsockopt(socket, IPPROTO_TCP, TCP_MAXSEG, &segmentBytes, sizeof segmentBytes);
}

// One direction of a connection: a bucket of bytes that may go, filled at
// the rate and never holding more than a few slices, so an idle link does
// not save up a burst.
struct Pace {
    std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();
    double credit = 0;

    qint64 allowance(qint64 rate, qint64 burst)
    {
        if (rate <= 0)
            return sliceBytes * 16;
        const auto now = std::chrono::steady_clock::now();
        credit = std::min(double(std::max(burst, sliceBytes)),
                          credit + std::chrono::duration<double>(now - last).count() * double(rate));
        last = now;
        return std::min(sliceBytes, qint64(credit));
    }
};

// Moves what `from` has, within the allowance, to `to`: the bytes moved, or
// -1 at the end of the connection.
qint64 pass(int from, int to, Pace& pace, qint64 rate, qint64 burst)
{
    const qint64 allowed = pace.allowance(rate, burst);
    if (allowed <= 0)
        return 0;
    static thread_local char buffer[sliceBytes * 16];
    const ssize_t got = ::recv(from, buffer, size_t(allowed), MSG_DONTWAIT);
    if (got == 0)
        return -1;
    if (got < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::send(to, buffer + done, size_t(got - done), MSG_NOSIGNAL);
        if (put <= 0)
            return -1;
        done += put;
    }
    pace.credit -= double(got);
    return got;
}

}

PacingRelay::PacingRelay(quint16 serverPort, qint64 bytesPerSecond)
    : serverPort_(serverPort), rate_(bytesPerSecond), burst_(sliceBytes * 4),
      // Accepted connections take the listener's buffer size.
      listener_("PacingRelay", [this](int client) { relay(client); }, behaveLikeANetwork)
{
}

PacingRelay::~PacingRelay() = default;

void PacingRelay::relay(int client)
{
    if (refusing_.load()) {
        ::close(client);
        return;
    }
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    behaveLikeANetwork(server);
    const sockaddr_in address = loopbackAddress(serverPort_);
    bool open = ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // What the pace lets through goes on at once, as a link sends what it
    // carries: held back for an acknowledgement (Nagle), the last small
    // piece of a short answer waited for the peer's delayed one, tens of
    // milliseconds that no slow link adds.
    sendAtOnce(server);
    sendAtOnce(client);
    Pace toServer;
    Pace toClient;
    while (open && !listener_.stopping() && !cut_.load()) {
        pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        const bool readable = ::poll(ends, 2, pollMs) > 0;
        const qint64 rate = rate_.load();
        const qint64 burst = burst_.load();
        const qint64 up = pass(client, server, toServer, rate, burst);
        const qint64 down = up < 0 ? -1 : pass(server, client, toClient, rate, burst);
        open = up >= 0 && down >= 0;
        toServer_ += std::max<qint64>(up, 0);
        toClient_ += std::max<qint64>(down, 0);
        // Bytes waiting that may not go yet: wait for the bucket, not the poll.
        if (open && readable && up == 0 && down == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ::close(server);
    ::close(client);
}
