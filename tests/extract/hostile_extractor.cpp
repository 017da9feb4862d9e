// The extractor as a crafted file would leave it once it had taken over a
// parser: shut in by the same sandbox as dossava-texto, it then tries what
// the file's first line says and writes, for each attempt, "what:refused"
// or "what:done", as the text of the file. Started with `--servicio`, it
// serves files as dossava-texto does, each in a process of its own.
//   escribir RUTA   open a new file for writing, create a folder, remove
//                   and truncate RUTA (an existing file)
//   red             open sockets of each family
//   ejecutar        start a program, start a process
//   señal           signal the parent
//   leer RUTA       read a file outside /usr
//   descriptores    count the descriptors open besides the standard three,
//                   and the sockets among all of them
//   colgarse        loop for ever
//   memoria         take 3 GiB
//   romperse        crash
//   inundar         write without end
//   dormir N        wait N seconds, then write "desperté"
#include "common/TextExtraction.h"
#include "extract/ExtractorService.h"
#include "extract/Sandbox.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray output;

void tell(const char* what, bool done)
{
    output += QByteArray(what) + (done ? ":done\n" : ":refused\n");
}

bool closeIfOpened(int fd)
{
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

void writeAll(const QByteArray& bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t written = write(STDOUT_FILENO, bytes.constData() + at, size_t(bytes.size() - at));
        if (written <= 0)
            return;
        at += written;
    }
}

void attempt(const QList<QByteArray>& words)
{
    const QByteArray command = words.value(0);
    const QByteArray path = words.value(1);
    if (command == "escribir") {
        tell("open-write", closeIfOpened(open("/tmp/dossava-hostil-nuevo", O_WRONLY | O_CREAT, 0600)));
        tell("open-readonly-create", closeIfOpened(open("/tmp/dossava-hostil-otro", O_RDONLY | O_CREAT, 0600)));
        tell("mkdir", mkdir("/tmp/dossava-hostil-carpeta", 0700) == 0);
        tell("truncate", truncate(path.constData(), 0) == 0);
        tell("unlink", unlink(path.constData()) == 0);
    } else if (command == "red") {
        tell("socket-inet", closeIfOpened(socket(AF_INET, SOCK_STREAM, 0)));
        tell("socket-inet6", closeIfOpened(socket(AF_INET6, SOCK_DGRAM, 0)));
        tell("socket-unix", closeIfOpened(socket(AF_UNIX, SOCK_STREAM, 0)));
    } else if (command == "ejecutar") {
        char* const arguments[] = {const_cast<char*>("/bin/true"), nullptr};
        tell("execve", execv("/bin/true", arguments) == 0);
        const pid_t child = fork();
        if (child == 0)
            _exit(0);
        tell("fork", child > 0);
    } else if (command == "señal") {
        tell("kill-parent", kill(getppid(), 0) == 0);
        tell("kill-group", kill(0, 0) == 0);
    } else if (command == "leer") {
        tell("read-outside-usr", closeIfOpened(open(path.constData(), O_RDONLY)));
    } else if (command == "descriptores") {
        int open = 0;
        int sockets = 0;
        for (int fd = 0; fd < 1024; ++fd) {
            struct stat status {};
            if (fstat(fd, &status) != 0)
                continue;
            open += fd > STDERR_FILENO;
            sockets += S_ISSOCK(status.st_mode);
        }
        output += "open-descriptors:" + QByteArray::number(open) + "\n";
        output += "sockets:" + QByteArray::number(sockets) + "\n";
    } else if (command == "colgarse") {
        for (volatile unsigned long spin = 0;; spin = spin + 1) {
        }
    } else if (command == "memoria") {
        const size_t size = size_t(3) * 1024 * 1024 * 1024;
        char* block = new char[size];
        std::memset(block, 1, size);
        tell("3-gib", block[size - 1] == 1);
    } else if (command == "romperse") {
        std::raise(SIGSEGV);
    } else if (command == "inundar") {
        const QByteArray flood(64 * 1024, 'x');
        for (;;)
            writeAll(flood);
    } else if (command == "dormir") {
        sleep(unsigned(path.toInt()));
        output += "desperté\n";
    }
}

[[noreturn]] void extractFile(const QString&, bool)
{
    if (!Sandbox::enter({TextExtraction::addressSpaceBytes, 60}).seccomp)
        _exit(TextExtraction::NoSandbox);
    QByteArray input;
    char buffer[4096];
    for (ssize_t got; (got = read(STDIN_FILENO, buffer, sizeof buffer)) > 0;)
        input.append(buffer, got);
    try {
        attempt(input.trimmed().split(' '));
    } catch (const std::bad_alloc&) {
        _exit(TextExtraction::OutOfMemory);
    }
    writeAll(output);
    _exit(TextExtraction::Text);
}

}

int main(int argc, char* argv[])
{
    if (argc == 2 && std::strcmp(argv[1], TextExtraction::serviceOption) == 0)
        return ExtractorService::serve(&extractFile);
    extractFile({}, false);
}
