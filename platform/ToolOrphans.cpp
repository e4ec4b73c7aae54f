#include "platform/ToolOrphans.h"

#include "platform/ChildGroups.h"
#include "platform/SignalSafeText.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<bool> adopting {false};
// One thread at a time reaps or signals orphans: a number one of them has
// just reaped (which may name another process soon) is never used by
// another.
std::mutex orphanWork;

using Visit = void (*)(int pid, void* context);

// Everything below up to forEachChild runs in a fatal signal's handler too:
// raw system calls and the stack only.

long rawOpen(const char* path, int flags)
{
    return ::syscall(SYS_openat, AT_FDCWD, path, flags | O_CLOEXEC);
}

long rawRead(int fd, char* buffer, unsigned long size)
{
    long got;
    do {
        got = ::syscall(SYS_read, fd, buffer, size);
    } while (got < 0 && errno == EINTR);
    return got;
}

void rawClose(int fd)
{
    ::syscall(SYS_close, fd);
}

// `text` followed by the decimal digits of `value` and `tail`, in `out`
// (room for any path built here).
void buildPath(char (&out)[64], const char* text, long value, const char* tail)
{
    std::size_t length = appendText(out, sizeof out, 0, text);
    length = appendDecimal(out, sizeof out, length, value);
    length = appendText(out, sizeof out, length, tail);
    out[length] = '\0';
}

// The number `name` spells, or -1 when it is not all digits.
long numberOf(const char* name)
{
    if (*name == '\0')
        return -1;
    long value = 0;
    for (; *name; ++name) {
        if (*name < '0' || *name > '9' || value > 100000000)
            return -1;
        value = value * 10 + (*name - '0');
    }
    return value;
}

// The kernel's directory record (getdents64).
struct DirectoryRecord {
    std::uint64_t inode;
    std::int64_t offset;
    unsigned short length;
    unsigned char type;
    char name[1];
};

// Calls `each(number)` for every entry of the directory `path` whose name
// is a number, until it returns false.
template <typename Each>
void forEachNumberedEntry(const char* path, Each each)
{
    const long fd = rawOpen(path, O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    alignas(8) char records[4096];
    bool more = true;
    while (more) {
        const long got = ::syscall(SYS_getdents64, fd, records, sizeof records);
        if (got <= 0)
            break;
        for (long at = 0; more && at < got;) {
            const DirectoryRecord* record = reinterpret_cast<const DirectoryRecord*>(records + at);
            const long number = numberOf(record->name);
            if (number > 0)
                more = each(number);
            at += record->length;
        }
    }
    rawClose(static_cast<int>(fd));
}

// Visits every number of a "children" file (numbers separated by blanks).
void visitListedChildren(int fd, Visit visit, void* context)
{
    char text[1024];
    long value = -1;
    for (;;) {
        const long got = rawRead(fd, text, sizeof text);
        if (got <= 0)
            break;
        for (long i = 0; i < got; ++i) {
            const char c = text[i];
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value * 10) + (c - '0');
            } else {
                if (value > 0)
                    visit(static_cast<int>(value), context);
                value = -1;
            }
        }
    }
    if (value > 0)
        visit(static_cast<int>(value), context);
}

// The parent's process id in /proc/<pid>/stat: "pid (name) state ppid ...",
// where the name may hold anything; -1 when it cannot be read.
long parentOf(long pid)
{
    char path[64];
    buildPath(path, "/proc/", pid, "/stat");
    const long fd = rawOpen(path, O_RDONLY);
    if (fd < 0)
        return -1;
    char text[512];
    const long got = rawRead(static_cast<int>(fd), text, sizeof text - 1);
    rawClose(static_cast<int>(fd));
    if (got <= 0)
        return -1;
    long close = got - 1;
    while (close >= 0 && text[close] != ')') --close;
    // ") S 1234 "
    long at = close + 4;
    if (close < 0 || at >= got)
        return -1;
    long value = 0;
    for (; at < got && text[at] >= '0' && text[at] <= '9'; ++at) value = value * 10 + (text[at] - '0');
    return value;
}

// Calls `visit` for every child of this process, from the children lists
// of its threads; where the kernel keeps no such list, from the parent of
// every process. A child that comes or goes meanwhile may be missed.
void forEachChild(Visit visit, void* context)
{
    bool listed = true;
    forEachNumberedEntry("/proc/self/task", [&](long thread) {
        char path[64];
        buildPath(path, "/proc/self/task/", thread, "/children");
        const long fd = rawOpen(path, O_RDONLY);
        if (fd < 0) {
            listed = errno != ENOENT;
            return listed;
        }
        visitListedChildren(static_cast<int>(fd), visit, context);
        rawClose(static_cast<int>(fd));
        return true;
    });
    if (listed)
        return;
    const long self = ::syscall(SYS_getpid);
    forEachNumberedEntry("/proc", [&](long pid) {
        if (parentOf(pid) == self)
            visit(static_cast<int>(pid), context);
        return true;
    });
}

// Sends SIGKILL to `pid`, and to the group it leads.
void killWithItsGroup(int pid)
{
    if (::syscall(SYS_getpgid, pid) == pid)
        ::syscall(SYS_kill, -pid, SIGKILL);
    ::syscall(SYS_kill, pid, SIGKILL);
}

struct Pass {
    long session;
    bool signalled;
};

// An adopted orphan in this process's session is killed; the others are
// left as they are.
void killIfInSession(int pid, void* context)
{
    Pass& pass = *static_cast<Pass*>(context);
    if (ownChild(pid) || ::syscall(SYS_getsid, pid) != pass.session)
        return;
    killWithItsGroup(pid);
    pass.signalled = true;
}

// An adopted orphan that has ended is reaped; one still running in this
// process's session is killed.
void reapOrKillIfInSession(int pid, void* context)
{
    if (ownChild(pid))
        return;
    siginfo_t info {};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG) == 0 && info.si_pid == pid)
        return;
    killIfInSession(pid, context);
}

} // namespace

bool adoptToolOrphans()
{
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
        return false;
    adopting.store(true);
    return true;
}

bool adoptingToolOrphans()
{
    return adopting.load();
}

void reapEndedToolOrphans()
{
    if (!adopting.load())
        return;
    std::unique_lock<std::mutex> lock(orphanWork, std::try_to_lock);
    if (!lock.owns_lock())
        return;
    // Bounded: the ended children are taken oldest first, and one of this
    // process's own stops the walk (its owner reaps it soon).
    for (int taken = 0; taken < 4096; ++taken) {
        siginfo_t info {};
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid <= 0)
            return;
        if (ownChild(info.si_pid))
            return;
        siginfo_t reaped {};
        ::waitid(P_PID, static_cast<id_t>(info.si_pid), &reaped, WEXITED | WNOHANG);
    }
}

void endToolOrphans(int milliseconds)
{
    if (!adopting.load())
        return;
    std::lock_guard<std::mutex> lock(orphanWork);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Each pass reaps what the last one killed and kills the orphans that
    // the killed ones left (they come to this process too).
    for (;;) {
        Pass pass {static_cast<long>(::getsid(0)), false};
        forEachChild(reapOrKillIfInSession, &pass);
        if (!pass.signalled || std::chrono::steady_clock::now() >= deadline)
            return;
        ::poll(nullptr, 0, 5);
    }
}

void killToolOrphansNow()
{
    if (!adopting.load())
        return;
    // The orphans that the killed ones leave come to this process as well,
    // if it is still there: a few rounds, a few milliseconds apart.
    for (int round = 0; round < 3; ++round) {
        Pass pass {::syscall(SYS_getsid, 0), false};
        forEachChild(killIfInSession, &pass);
        if (!pass.signalled)
            return;
        const struct timespec pause = {0, 10 * 1000 * 1000};
        ::syscall(SYS_nanosleep, &pause, nullptr);
    }
}
