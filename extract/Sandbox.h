#pragma once

#include <QString>
#include <QtGlobal>

// Shuts the extractor in before it reads a byte of the file, so that a file
// crafted to take over a parser gains nothing: it can neither reach the
// network nor change a file, start a program, nor signal or trace another
// process; it runs out of memory and CPU time where an honest file never
// would. An ordinary user does this to their own process: no root, no
// helper, no namespace.
//
// - Resource limits: address space, CPU seconds, no file may grow (a write
//   to any file fails), no core dump, few descriptors; every descriptor
//   but the standard three is closed.
// - seccomp (required): no socket of any kind, no exec, fork or vfork
//   (threads only), no file opened for writing, created, truncated,
//   renamed, linked, removed or changed in mode, owner or time; no
//   signal to another process, no ptrace, no io_uring, bpf, mount,
//   namespace or keyring calls. Each is refused with EPERM.
// - Landlock (when the kernel has it, Linux 5.13 and later): files are
//   opened only under /usr (libraries, fonts, OCR data) and a few system
//   files; the user's home and every other folder are out of reach, even
//   for reading; TCP is refused (Linux 6.7 and later).
namespace Sandbox {

struct Limits {
    qint64 addressSpaceBytes = 0;
    int cpuSeconds = 0;
};

struct Report {
    // seccomp is in force; without it nothing may be read.
    bool seccomp = false;
    // The Landlock ABI version in force; 0 without Landlock.
    int landlockAbi = 0;
};

Report enter(const Limits& limits);

}
