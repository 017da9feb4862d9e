#include "extract/ExtractorService.h"

#include "common/SocketRecords.h"
#include "common/TextExtraction.h"

#include <QByteArray>

#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ExtractorService {

namespace {

using TextExtraction::Reply;
using TextExtraction::Request;

struct Child {
    quint32 id = 0;
    pid_t pid = 0;
    FileDescriptor pidfd;
};

bool answer(const Reply& reply, int pidfd = -1)
{
    const int descriptors[] = {pidfd};
    return SocketRecords::send(STDIN_FILENO, std::as_bytes(std::span(&reply, 1)),
                               pidfd >= 0 ? std::span<const int>(descriptors) : std::span<const int>());
}

// In the forked process: the file and the pipe on 0 and 1, nothing else of
// the service's (its socket, what it inherited), and dead with the service.
[[noreturn]] void readFile(pid_t service, const std::vector<FileDescriptor>& descriptors, const QString& fileName,
                           bool ocr, Extraction extraction)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The service may have ended before the line above: nobody waits for the text.
    if (getppid() != service)
        _exit(TextExtraction::BadArguments);
    if (dup2(descriptors[0].get(), STDIN_FILENO) < 0 || dup2(descriptors[1].get(), STDOUT_FILENO) < 0)
        _exit(TextExtraction::BadArguments);
    close_range(3, ~0u, 0);
    extraction(fileName, ocr);
    _exit(TextExtraction::BadArguments);
}

// Starts the process for one request and says so; false when the socket failed.
bool start(const Request& request, const std::vector<FileDescriptor>& descriptors, const QString& fileName,
           Extraction extraction, std::vector<std::unique_ptr<Child>>& children)
{
    const pid_t service = getpid();
    const pid_t pid = fork();
    if (pid == 0)
        readFile(service, descriptors, fileName, request.ocr != 0, extraction);
    if (pid < 0)
        return answer({request.id, Reply::NotStarted, errno});
    // The pid of an unreaped child is never reused, so the pidfd is of this one.
    FileDescriptor pidfd(int(syscall(SYS_pidfd_open, pid, 0)));
    if (!pidfd.isOpen()) {
        const int error = errno;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return answer({request.id, Reply::NotStarted, error});
    }
    const bool answered = answer({request.id, Reply::Started, 0}, pidfd.get());
    children.push_back(std::unique_ptr<Child>(new Child{request.id, pid, std::move(pidfd)}));
    return answered;
}

// Reaps a child that has ended and tells its status.
bool reap(const Child& child)
{
    int status = 0;
    pid_t waited;
    do
        waited = waitpid(child.pid, &status, 0);
    while (waited < 0 && errno == EINTR);
    if (waited != child.pid)
        return answer({child.id, Reply::Killed, SIGKILL});
    if (WIFSIGNALED(status))
        return answer({child.id, Reply::Killed, WTERMSIG(status)});
    return answer({child.id, Reply::Exited, WEXITSTATUS(status)});
}

// The lowest CPU and disk priority, which the processes it forks inherit,
// and the death of the thread that started it, should the indexer's
// program end without closing the socket. Set here, not by the indexer:
// it starts the service without a fork of its own, which would cost its
// window a fault on each page it next writes.
void lowerAndTie()
{
    setpriority(PRIO_PROCESS, 0, 19);
    // Idle I/O class (3 << 13): the disk serves it when nobody else waits.
    syscall(SYS_ioprio_set, 1, 0, 3 << 13);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

enum class Served { Yes, Closed, Broken };

// Takes one record off the socket and starts what it asks.
Served takeRequest(Extraction extraction, std::vector<std::unique_ptr<Child>>& children)
{
    std::array<std::byte, sizeof(Request) + TextExtraction::maxNameBytes> record;
    std::vector<FileDescriptor> descriptors;
    const ssize_t size = SocketRecords::receive(STDIN_FILENO, record, descriptors);
    if (size == 0)
        return Served::Closed;
    if (size < ssize_t(sizeof(Request)) || descriptors.size() != 2)
        return Served::Broken;
    Request request;
    std::memcpy(&request, record.data(), sizeof request);
    const QString fileName = QString::fromUtf8(reinterpret_cast<const char*>(record.data()) + sizeof request,
                                               qsizetype(size) - qsizetype(sizeof request));
    return start(request, descriptors, fileName, extraction, children) ? Served::Yes : Served::Closed;
}

}

int serve(Extraction extraction)
{
    lowerAndTie();
    std::vector<std::unique_ptr<Child>> children;
    std::vector<pollfd> watched;
    for (;;) {
        watched.assign(1, {STDIN_FILENO, POLLIN, 0});
        for (const auto& child : children)
            watched.push_back({child->pidfd.get(), POLLIN, 0});
        if (poll(watched.data(), nfds_t(watched.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            return 1;
        }
        // Ended processes first, so their answers come before the next start.
        for (size_t i = watched.size(); i-- > 1;) {
            if (!watched[i].revents)
                continue;
            const bool told = reap(*children[i - 1]);
            children.erase(children.begin() + std::ptrdiff_t(i - 1));
            if (!told)
                return 0;
        }
        if (watched[0].revents) {
            switch (takeRequest(extraction, children)) {
            case Served::Yes:
                break;
            case Served::Closed:
                // The processes still reading die with the service (PR_SET_PDEATHSIG).
                return 0;
            case Served::Broken:
                return 1;
            }
        }
    }
}

}
