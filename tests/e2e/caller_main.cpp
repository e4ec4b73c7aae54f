// Starts a program as an unusual caller or system would hand it over, for
// the tests of what the program inherits:
//   e2e_caller [--ignore <signal number>]... [--refuse-pidfd <errno>] -- <program> [arguments...]
// --ignore leaves the signal ignored through the exec (as nohup, a
// background job or a daemon leaves SIGHUP, SIGINT, SIGQUIT or SIGCHLD);
// --refuse-pidfd installs a seccomp filter that answers pidfd_open with the
// errno (ENOSYS as a kernel before 5.3, EPERM as a container's profile).
// Status 99 when the setting could not be made.

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#if defined(__x86_64__)
#define CALLER_AUDIT_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define CALLER_AUDIT_ARCH AUDIT_ARCH_AARCH64
#else
#error "add this architecture's AUDIT_ARCH"
#endif

#ifndef SYS_pidfd_open
#define SYS_pidfd_open 434
#endif

namespace {

int fail(const char* what)
{
    std::fprintf(stderr, "e2e_caller: %s: %s\n", what, std::strerror(errno));
    return 99;
}

bool refusePidfdOpen(int error)
{
    struct sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, CALLER_AUDIT_ARCH, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_pidfd_open, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    struct sock_fprog program = {static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) != 0)
        return false;
    // The filter holds: the call fails as asked.
    errno = 0;
    return ::syscall(SYS_pidfd_open, ::getpid(), 0) < 0 && errno == error;
}

} // namespace

int main(int argc, char** argv)
{
    int i = 1;
    for (; i + 1 < argc && std::strcmp(argv[i], "--") != 0; i += 2) {
        const int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--ignore") == 0) {
            if (std::signal(value, SIG_IGN) == SIG_ERR)
                return fail("ignore");
        } else if (std::strcmp(argv[i], "--refuse-pidfd") == 0) {
            if (!refusePidfdOpen(value))
                return fail("seccomp");
        } else {
            std::fprintf(stderr, "e2e_caller: unknown option %s\n", argv[i]);
            return 99;
        }
    }
    if (i + 1 >= argc)
        return 99;
    ::execv(argv[i + 1], argv + i + 1);
    return fail("exec");
}
