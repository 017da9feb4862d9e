#include "relay/DelayRelay.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <deque>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int idlePollMs = 20;
constexpr size_t readBytes = 64 * 1024;


// The bytes one end sent, each read held until it is due at the other end.
struct Direction {
    struct Held {
        Clock::time_point due;
        std::vector<char> bytes;
    };

    int from;
    int to;
    std::deque<Held> held;
    bool ended = false;

    // False at the end of the connection or on an error.
    bool take(Clock::duration delay)
    {
        std::vector<char> bytes(readBytes);
        const ssize_t got = ::recv(from, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (got <= 0)
            return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
        bytes.resize(size_t(got));
        held.push_back({Clock::now() + delay, std::move(bytes)});
        return true;
    }

    // Passes on what is due; the number of reads passed, or -1 on an error.
    int passDue(Clock::time_point now)
    {
        int passed = 0;
        for (; !held.empty() && held.front().due <= now; held.pop_front(), ++passed)
            for (size_t done = 0; done < held.front().bytes.size();) {
                const ssize_t put = ::send(to, held.front().bytes.data() + done, held.front().bytes.size() - done,
                                           MSG_NOSIGNAL);
                if (put <= 0)
                    return -1;
                done += size_t(put);
            }
        return passed;
    }
};

int msUntil(Clock::time_point now, const Direction& a, const Direction& b)
{
    Clock::time_point next = now + std::chrono::milliseconds(idlePollMs);
    for (const Direction* direction : {&a, &b})
        if (!direction->held.empty())
            next = std::min(next, direction->held.front().due);
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return int(std::max<qint64>(0, wait));
}

}

DelayRelay::DelayRelay(quint16 serverPort, std::chrono::milliseconds oneWay)
    : serverPort_(serverPort), delayMs_(oneWay.count()), listener_("DelayRelay", [this](int client) {
          ++connections_;
          relay(client);
      })
{
}

DelayRelay::~DelayRelay() = default;

void DelayRelay::relay(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopbackAddress(serverPort_);
    bool open = ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    // Each read goes on as soon as it is due: the relay's own small sends
    // would otherwise wait for the other end's delayed acknowledgement (up
    // to 40 ms), which the client and the server themselves do not.
    sendAtOnce(server);
    sendAtOnce(client);
    Direction toServer{client, server, {}};
    Direction toClient{server, client, {}};
    // Set once the client has been handed bytes of the server's: what it
    // sends next may answer them, and so starts a round trip.
    bool serverSpoke = false;
    while (open && !listener_.stopping()) {
        const Clock::time_point now = Clock::now();
        const int up = toServer.passDue(now);
        const int down = toClient.passDue(now);
        open = up >= 0 && down >= 0;
        serverSpoke = serverSpoke || down > 0;
        // An end that closed is closed at the other end too, once what it
        // sent before has arrived there.
        if ((toServer.ended && toServer.held.empty()) || (toClient.ended && toClient.held.empty()))
            break;
        pollfd ends[2] = {{client, short(toServer.ended ? 0 : POLLIN), 0},
                          {server, short(toClient.ended ? 0 : POLLIN), 0}};
        if (!open || ::poll(ends, 2, msUntil(now, toServer, toClient)) < 0)
            break;
        const auto delay = std::chrono::milliseconds(delayMs_.load());
        if (ends[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            if (serverSpoke && dropping_.exchange(false))
                break;
            const size_t before = toServer.held.size();
            toServer.ended = !toServer.take(delay);
            if (toServer.held.size() > before && serverSpoke) {
                ++roundTrips_;
                serverSpoke = false;
            }
        }
        if (ends[1].revents & (POLLIN | POLLHUP | POLLERR))
            toClient.ended = !toClient.take(delay);
    }
    ::close(server);
    ::close(client);
}
