#include "index/ExtractorRun.h"

#include "common/FileDescriptor.h"
#include "common/SocketRecords.h"
#include "common/TextExtraction.h"
#include "index/IndexTexts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <optional>
#include <span>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

using TextExtraction::Reply;

namespace {

// How often a running extractor is looked at, for its output, its time
// and a stop.
constexpr int pollMs = 50;
// More than any text the extractor writes, with room for its last line.
constexpr qint64 outputLimit = TextExtraction::maxTextBytes + 64 * 1024;
// How long the service may take to tell the end of a process it was asked
// to kill, before it counts as broken.
constexpr int killReportMs = 5000;

ExtractorRun::Outcome failed(const QString& detail)
{
    return {ExtractorRun::Result::Failed, {}, detail};
}

ExtractorRun::Outcome outcomeOf(int status, const QByteArray& output)
{
    const QString said = QString::fromUtf8(output.left(255));
    switch (status) {
    case TextExtraction::Text:
        return {ExtractorRun::Result::Text, output, {}};
    case TextExtraction::NoText:
        return {ExtractorRun::Result::NoText, {}, said};
    case TextExtraction::NeedsOcr:
        return {ExtractorRun::Result::NeedsOcr, {}, said};
    case TextExtraction::Unreadable:
        return failed(said);
    case TextExtraction::TooLarge:
        return {ExtractorRun::Result::NoText, {}, IndexTexts::fileTooLarge(TextExtraction::maxInputBytes + 1)};
    case TextExtraction::OutOfMemory:
        return failed(IndexTexts::extractorOutOfMemory());
    case TextExtraction::NoSandbox:
        return failed(IndexTexts::extractorWithoutSandbox());
    default:
        break;
    }
    return failed(IndexTexts::extractorCrashed());
}

// The request for one file: the name's end, where its type's extension is,
// when it is longer than a request carries, never half a character.
QByteArray requestRecord(quint32 id, bool ocr, const QString& fileName)
{
    QByteArray name = fileName.toUtf8();
    if (name.size() > TextExtraction::maxNameBytes) {
        qsizetype from = name.size() - TextExtraction::maxNameBytes;
        while (from < name.size() && (uchar(name[from]) & 0xC0) == 0x80)
            ++from;
        name = name.mid(from);
    }
    const TextExtraction::Request request{id, ocr ? 1u : 0u};
    return QByteArray(reinterpret_cast<const char*>(&request), sizeof request) + name;
}

// Reads what the pipe holds; false once it has ended (or failed).
bool readSome(int output, QByteArray& text)
{
    char buffer[64 * 1024];
    while (text.size() <= outputLimit) {
        const ssize_t got = ::read(output, buffer, sizeof buffer);
        if (got > 0)
            text.append(buffer, got);
        else if (got == 0 || errno != EINTR)
            return got < 0 && errno == EAGAIN;
    }
    return true;
}

}

// The running service: its process and the indexer's end of its socket.
class ExtractorRun::Service {
public:
    // Nothing when the program could not be started.
    static std::unique_ptr<Service> start(const QString& program)
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
            return nullptr;
        auto service = std::unique_ptr<Service>(new Service(ends[0]));
        const FileDescriptor theirs(ends[1]);
        service->pid_ = spawn(program, theirs.get());
        if (service->pid_ <= 0)
            return nullptr;
        service->pidfd_.emplace(int(syscall(SYS_pidfd_open, service->pid_, 0)));
        return service;
    }

    ~Service()
    {
        // A closed socket ends the service, and the processes it forked.
        socket_.reset();
        if (pid_ <= 0)
            return;
        // Given a second to go, as its processes are killed with it.
        pollfd ended{pidfd_ ? pidfd_->get() : -1, POLLIN, 0};
        if (ended.fd >= 0 && poll(&ended, 1, 1000) == 0)
            syscall(SYS_pidfd_send_signal, ended.fd, SIGKILL, nullptr, 0);
        else if (ended.fd < 0)
            kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }

    int socket() const { return socket_->get(); }

private:
    explicit Service(int socket) { socket_.emplace(socket); }

    // Started as the C library spawns, sharing this process's memory until
    // exec: a fork would mark every page of the window's copy-on-write, and
    // its next writes to them would each take a fault. The service lowers
    // its own priorities and ties itself to this thread (ExtractorService).
    static pid_t spawn(const QString& program, int socket)
    {
        const QByteArray path = QFile::encodeName(program);
        const QByteArray option(TextExtraction::serviceOption);
        char* arguments[] = {const_cast<char*>(path.constData()), const_cast<char*>(option.constData()), nullptr};
        // Tesseract's own threads would only compete with the window.
        std::vector<QByteArray> variables{"OMP_THREAD_LIMIT=1"};
        for (char** variable = environ; *variable; ++variable)
            if (qstrncmp(*variable, "OMP_THREAD_LIMIT=", 17) != 0)
                variables.emplace_back(*variable);
        std::vector<char*> environment;
        for (QByteArray& variable : variables)
            environment.push_back(variable.data());
        environment.push_back(nullptr);
        // Its requests come on standard input; it writes nothing itself.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int error = posix_spawn(&pid, path.constData(), &actions, nullptr, arguments, environment.data());
        posix_spawn_file_actions_destroy(&actions);
        return error == 0 ? pid : -1;
    }

    std::optional<FileDescriptor> socket_;
    pid_t pid_ = -1;
    std::optional<FileDescriptor> pidfd_;
};

ExtractorRun::Options ExtractorRun::besideApplication(bool ocr)
{
    Options options;
    options.program = QCoreApplication::applicationDirPath() + u'/' + QLatin1StringView(TextExtraction::programName);
    options.ocr = ocr;
    options.timeLimitSeconds = ocr ? 1800 : 60;
    return options;
}

ExtractorRun::ExtractorRun(Options options) : options_(std::move(options)) {}

ExtractorRun::~ExtractorRun() = default;

std::optional<ExtractorRun::Outcome> ExtractorRun::run(const QString& inputPath, const QString& fileName,
                                                       const std::atomic<bool>& stop)
{
    const FileDescriptor input(::open(QFile::encodeName(inputPath).constData(), O_RDONLY | O_CLOEXEC));
    if (!input.isOpen())
        return failed(qt_error_string(errno));
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return failed(qt_error_string(errno));
    const FileDescriptor output(ends[0]);
    fcntl(output.get(), F_SETFL, O_NONBLOCK);
    const quint32 id = ++lastRequest_;
    {
        // Only the process reading the file may hold the pipe's other end,
        // or its end would not end the text.
        const FileDescriptor textEnd(ends[1]);
        if (const std::optional<Outcome> unsent = send(requestRecord(id, options_.ocr, fileName), input.get(),
                                                        textEnd.get()))
            return unsent;
    }
    return follow(id, output.get(), stop);
}

std::optional<ExtractorRun::Outcome> ExtractorRun::send(const QByteArray& request, int input, int textEnd)
{
    const int descriptors[] = {input, textEnd};
    // A service that ended since the last file (the socket says so at once)
    // is replaced, and the file sent again: nothing had it yet.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!service_)
            service_ = Service::start(options_.program);
        if (!service_)
            return failed(IndexTexts::extractorMissing(options_.program));
        if (SocketRecords::send(service_->socket(), std::as_bytes(std::span(request)), descriptors))
            return std::nullopt;
        service_.reset();
    }
    return failed(IndexTexts::extractorCrashed());
}

std::optional<ExtractorRun::Outcome> ExtractorRun::follow(quint32 id, int output, const std::atomic<bool>& stop)
{
    enum class Cut { No, Stopped, TimedOut, Flooded };
    Cut cut = Cut::No;
    const QDeadlineTimer deadline(std::chrono::seconds(options_.timeLimitSeconds));
    QDeadlineTimer reportWait;
    std::optional<FileDescriptor> pidfd;
    std::optional<Reply> ended;
    bool reading = true;
    bool broken = false;
    bool notStarted = false;
    QByteArray text;
    // By its pidfd, never by a pid, which might be another process's by now.
    const auto kill = [&pidfd] {
        if (pidfd)
            syscall(SYS_pidfd_send_signal, pidfd->get(), SIGKILL, nullptr, 0);
    };
    while (!broken && !notStarted && (!ended || reading)) {
        pollfd watched[] = {{ended ? -1 : service_->socket(), POLLIN, 0}, {reading ? output : -1, POLLIN, 0}};
        if (poll(watched, 2, pollMs) < 0 && errno != EINTR)
            broken = true;
        if (watched[1].revents)
            reading = readSome(output, text);
        if (watched[0].revents) {
            Reply reply;
            std::vector<FileDescriptor> received;
            const ssize_t size =
                SocketRecords::receive(service_->socket(), std::as_writable_bytes(std::span(&reply, 1)), received);
            // Closed (the service died), or an answer no service gives: the
            // next file gets a new one.
            broken = size != ssize_t(sizeof reply) || reply.id != id;
            if (broken)
                break;
            switch (reply.kind) {
            case Reply::Started:
                broken = pidfd || received.size() != 1;
                if (!broken) {
                    pidfd.emplace(std::move(received.front()));
                    if (cut != Cut::No)
                        kill();
                }
                break;
            case Reply::NotStarted:
                broken = pidfd.has_value();
                notStarted = true;
                break;
            case Reply::Exited:
            case Reply::Killed:
                broken = !pidfd || !received.empty();
                ended = reply;
                break;
            default:
                broken = true;
                break;
            }
        }
        if (cut == Cut::No && (stop.load() || text.size() > outputLimit || deadline.hasExpired())) {
            cut = stop.load() ? Cut::Stopped : text.size() > outputLimit ? Cut::Flooded : Cut::TimedOut;
            reading = false;
            kill();
            reportWait.setRemainingTime(killReportMs);
        }
        if (cut != Cut::No && !ended && reportWait.hasExpired())
            broken = true;
    }
    if (broken)
        service_.reset();
    if (stop.load())
        return std::nullopt;
    if (cut == Cut::TimedOut)
        return failed(IndexTexts::extractorTimedOut(options_.timeLimitSeconds));
    if (broken || notStarted || cut != Cut::No || ended->kind != Reply::Exited)
        return failed(IndexTexts::extractorCrashed());
    return outcomeOf(ended->value, text);
}
