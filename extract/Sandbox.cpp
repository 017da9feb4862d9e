#include "extract/Sandbox.h"

#include <seccomp.h>

#include <sys/ioctl.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>

// AddressSanitizer and ThreadSanitizer reserve terabytes of address space
// for their shadow memory, which no address-space limit leaves room for.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define DOSSAVA_SHADOW_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define DOSSAVA_SHADOW_MEMORY 1
#endif
#endif

namespace {

// ---- resource limits --------------------------------------------------------

void limit(int resource, rlim_t soft, rlim_t hard)
{
    const rlimit value{soft, hard};
    setrlimit(resource, &value);
}

void limitResources(const Sandbox::Limits& limits)
{
#ifndef DOSSAVA_SHADOW_MEMORY
    if (limits.addressSpaceBytes > 0)
        limit(RLIMIT_AS, rlim_t(limits.addressSpaceBytes), rlim_t(limits.addressSpaceBytes));
#endif
    // SIGXCPU at the soft limit, SIGKILL a little later should it be caught.
    if (limits.cpuSeconds > 0)
        limit(RLIMIT_CPU, rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 5);
    // A write that would grow any file fails with EFBIG instead of a signal.
    signal(SIGXFSZ, SIG_IGN);
    limit(RLIMIT_FSIZE, 0, 0);
    limit(RLIMIT_CORE, 0, 0);
    limit(RLIMIT_NOFILE, 64, 64);
    // Whatever the parent left open (a connection, a file) is not the
    // extractor's to use.
    close_range(3, ~0u, 0);
}

// ---- Landlock ---------------------------------------------------------------

// The kernel headers of Debian 12 know Landlock's first two versions; the
// rights and the fields added since are spelled out here.
constexpr std::uint64_t fsRightsV1 = (1ull << 13) - 1;
constexpr std::uint64_t fsRefer = 1ull << 13;
constexpr std::uint64_t fsTruncate = 1ull << 14;
constexpr std::uint64_t fsIoctlDev = 1ull << 15;
constexpr std::uint64_t netBindTcp = 1ull << 0;
constexpr std::uint64_t netConnectTcp = 1ull << 1;
constexpr std::uint64_t scopeAbstractUnixSocket = 1ull << 0;
constexpr std::uint64_t scopeSignal = 1ull << 1;

struct RulesetAttributes {
    std::uint64_t handledFs = 0;
    std::uint64_t handledNet = 0;
    std::uint64_t scoped = 0;
};

struct [[gnu::packed]] PathBeneath {
    std::uint64_t allowed = 0;
    std::int32_t parentFd = -1;
};

// What the extractor reads once shut in: libraries loaded late (character
// set converters), fonts for rendering a page to OCR, and Tesseract's data.
constexpr const char* readablePaths[] = {
    "/usr", "/etc/fonts", "/var/cache/fontconfig", "/etc/ld.so.cache", "/etc/localtime",
    "/sys/devices/system/cpu", "/dev/null", "/dev/urandom", "/proc/self",
};

int landlock(int abi)
{
    RulesetAttributes attributes;
    attributes.handledFs = fsRightsV1 | (abi >= 2 ? fsRefer : 0) | (abi >= 3 ? fsTruncate : 0) |
                           (abi >= 5 ? fsIoctlDev : 0);
    attributes.handledNet = abi >= 4 ? netBindTcp | netConnectTcp : 0;
    attributes.scoped = abi >= 6 ? scopeAbstractUnixSocket | scopeSignal : 0;
    const size_t size = abi >= 6 ? 24 : abi >= 4 ? 16 : 8;
    const int ruleset = int(syscall(SYS_landlock_create_ruleset, &attributes, size, 0));
    if (ruleset < 0)
        return 0;
    for (const char* path : readablePaths) {
        const int fd = open(path, O_PATH | O_CLOEXEC);
        if (fd < 0)
            continue;
        PathBeneath rule;
        rule.allowed = LANDLOCK_ACCESS_FS_READ_FILE | LANDLOCK_ACCESS_FS_READ_DIR;
        rule.parentFd = fd;
        // A file (not a folder) takes only the rights that apply to files.
        if (syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) != 0) {
            rule.allowed = LANDLOCK_ACCESS_FS_READ_FILE;
            syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0);
        }
        close(fd);
    }
    const bool applied = syscall(SYS_landlock_restrict_self, ruleset, 0) == 0;
    close(ruleset);
    return applied ? abi : 0;
}

int enterLandlock()
{
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? landlock(int(abi)) : 0;
}

// ---- seccomp ----------------------------------------------------------------

struct SeccompReleaser {
    void operator()(void* context) const noexcept { seccomp_release(context); }
};
using SeccompContext = std::unique_ptr<void, SeccompReleaser>;

class Filter {
public:
    explicit Filter(void* context) : context_(context) {}

    // Refused whatever the arguments. A name this architecture does not
    // have is no way in, so it is passed over.
    void refuse(const char* name, int error = EPERM)
    {
        const int number = seccomp_syscall_resolve_name(name);
        if (number != __NR_SCMP_ERROR && seccomp_rule_add(context_, SCMP_ACT_ERRNO(error), number, 0) != 0)
            ok_ = false;
    }

    // Refused when one condition on the arguments holds.
    void refuseWhen(const char* name, scmp_arg_cmp condition)
    {
        const int number = seccomp_syscall_resolve_name(name);
        if (number != __NR_SCMP_ERROR && seccomp_rule_add(context_, SCMP_ACT_ERRNO(EPERM), number, 1, condition) != 0)
            ok_ = false;
    }

    bool ok() const { return ok_; }

private:
    void* context_;
    bool ok_ = true;
};

void refuseWritingOpens(Filter& filter, const char* name, unsigned flagsArgument)
{
    const auto masked = [flagsArgument](scmp_datum_t mask, scmp_datum_t value) {
        return scmp_arg_cmp{flagsArgument, SCMP_CMP_MASKED_EQ, mask, value};
    };
    filter.refuseWhen(name, masked(O_ACCMODE, O_WRONLY));
    filter.refuseWhen(name, masked(O_ACCMODE, O_RDWR));
    // Linux creates or truncates even when the file is opened read-only.
    filter.refuseWhen(name, masked(O_CREAT, O_CREAT));
    filter.refuseWhen(name, masked(O_TRUNC, O_TRUNC));
}

bool enterSeccomp()
{
    SeccompContext context(seccomp_init(SCMP_ACT_ALLOW));
    if (!context)
        return false;
    Filter filter(context.get());
    // The network, of any family: a socket is where it starts.
    for (const char* name : {"socket", "socketpair", "connect", "bind", "listen", "accept", "accept4"})
        filter.refuse(name);
    // Other programs and processes. Threads are clones that share the
    // process; glibc falls back from clone3, whose flags a filter cannot
    // see, to clone when told it does not exist.
    for (const char* name : {"execve", "execveat", "fork", "vfork", "ptrace", "process_vm_readv",
                             "process_vm_writev", "pidfd_open", "pidfd_getfd", "pidfd_send_signal", "setns",
                             "unshare", "tkill", "kcmp"})
        filter.refuse(name);
    filter.refuse("clone3", ENOSYS);
    filter.refuseWhen("clone", {0, SCMP_CMP_MASKED_EQ, CLONE_THREAD, 0});
    // Signals to any process but this one (0 and -1 are groups).
    const scmp_datum_t self = scmp_datum_t(getpid());
    for (const char* name : {"kill", "tgkill", "rt_sigqueueinfo", "rt_tgsigqueueinfo"})
        filter.refuseWhen(name, {0, SCMP_CMP_NE, self, 0});
    // Writing to the file system.
    refuseWritingOpens(filter, "open", 1);
    refuseWritingOpens(filter, "openat", 2);
    filter.refuse("openat2", ENOSYS);
    for (const char* name :
         {"creat", "open_by_handle_at", "name_to_handle_at", "mkdir", "mkdirat", "rmdir", "unlink", "unlinkat",
          "rename", "renameat", "renameat2", "link", "linkat", "symlink", "symlinkat", "chmod", "fchmod",
          "fchmodat", "fchmodat2", "chown", "fchown", "lchown", "fchownat", "truncate", "ftruncate", "fallocate",
          "mknod", "mknodat", "utime", "utimes", "utimensat", "futimesat", "setxattr", "lsetxattr", "fsetxattr",
          "removexattr", "lremovexattr", "fremovexattr"})
        filter.refuse(name);
    // The kernel's other doors: file work behind seccomp's back, mounts,
    // modules, keys, tracing.
    for (const char* name :
         {"io_uring_setup", "io_uring_enter", "io_uring_register", "bpf", "perf_event_open", "userfaultfd",
          "mount", "umount2", "pivot_root", "chroot", "open_tree", "move_mount", "fsopen", "fsmount", "fsconfig",
          "fspick", "mount_setattr", "swapon", "swapoff", "acct", "quotactl", "keyctl", "add_key", "request_key",
          "init_module", "finit_module", "delete_module", "kexec_load", "kexec_file_load", "reboot", "syslog",
          "personality", "ioperm", "iopl", "fanotify_init", "lookup_dcookie"})
        filter.refuse(name);
    // Typing into the terminal the program was started from.
    filter.refuseWhen("ioctl", {1, SCMP_CMP_EQ, TIOCSTI, 0});
    filter.refuseWhen("ioctl", {1, SCMP_CMP_EQ, TIOCLINUX, 0});
    return filter.ok() && seccomp_load(context.get()) == 0;
}

}

namespace Sandbox {

Report enter(const Limits& limits)
{
    limitResources(limits);
    // Nothing this process starts (it starts nothing) could gain rights,
    // and no process of the same user may trace it.
    prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    Report report;
    report.landlockAbi = enterLandlock();
    report.seccomp = enterSeccomp();
    return report;
}

}
