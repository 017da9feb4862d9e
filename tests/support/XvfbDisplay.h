#pragma once

#include <QByteArray>
#include <QStandardPaths>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// An X server of the test's own on a display number it picks itself.
class XvfbDisplay {
public:
    static bool installed() { return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(); }

    XvfbDisplay()
    {
        int pipeFds[2];
        if (::pipe2(pipeFds, O_CLOEXEC) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // A test that crashes leaves no X server behind.
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(pipeFds[1], 3);
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(pipeFds[1]);
        display_ = readDisplayNumber(pipeFds[0]);
        ::close(pipeFds[0]);
    }
    ~XvfbDisplay()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // ":N", or empty when the server did not come up.
    QByteArray name() const { return display_.isEmpty() ? QByteArray() : ":" + display_; }

private:
    static QByteArray readDisplayNumber(int fd)
    {
        QByteArray number;
        pollfd waiting{fd, POLLIN, 0};
        char c;
        while (::poll(&waiting, 1, 30000) > 0 && ::read(fd, &c, 1) == 1 && c != '\n')
            number += c;
        return number;
    }

    pid_t pid_ = -1;
    QByteArray display_;
};
