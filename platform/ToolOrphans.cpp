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
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::atomic<bool> adopting {false};
// The children list of this process's main thread, opened when the orphans
// are first adopted: they all come to that thread (the first one alive), and
// this list is read without opening anything, so that a process with no
// descriptor free still finds them. -1 where the kernel keeps no such list.
std::atomic<int> mainChildren {-1};
// One thread at a time reaps or signals orphans: a number one of them has
// just reaped (which may name another process soon) is never used by
// another.
std::mutex orphanWork;

using Visit = void (*)(int pid, void* context);

// Everything below up to forEachChild, and what says so after it, runs in a
// fatal signal's handler too: raw system calls and the stack only.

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

// Visits every number of the children list open on `fd` (numbers separated
// by blanks), read from its start without moving a shared offset: the kept
// descriptor is read again and again, by any thread.
void visitListedChildren(int fd, Visit visit, void* context)
{
    char text[1024];
    long value = -1;
    for (long offset = 0;;) {
        long got;
        do {
            got = ::syscall(SYS_pread64, fd, text, sizeof text, offset);
        } while (got < 0 && errno == EINTR);
        if (got <= 0)
            break;
        offset += got;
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

// Calls `visit` for every child of this process, from the children lists
// of its threads (the main thread's from the descriptor kept for it, the
// others' as far as descriptors can be had: they hold only children this
// process started itself); where the kernel keeps no such list, from the
// parent of every process. A child that comes or goes meanwhile may be
// missed.
void forEachChild(Visit visit, void* context)
{
    const int kept = mainChildren.load();
    const long self = ::syscall(SYS_getpid);
    if (kept >= 0)
        visitListedChildren(kept, visit, context);
    bool listed = true;
    forEachNumberedEntry("/proc/self/task", [&](long thread) {
        if (kept >= 0 && thread == self)
            return true;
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
    if (listed || kept >= 0)
        return;
    forEachNumberedEntry("/proc", [&](long pid) {
        if (parentOf(pid) == self)
            visit(static_cast<int>(pid), context);
        return true;
    });
}

// Sends SIGKILL to `pid`, and to the group it leads. False when the system
// refuses (a process of another user, a set-uid program): it goes on.
// Async-signal-safe.
bool killWithItsGroup(int pid)
{
    if (::syscall(SYS_getpgid, pid) == pid)
        ::syscall(SYS_kill, -pid, SIGKILL);
    return ::syscall(SYS_kill, pid, SIGKILL) == 0 || errno != EPERM;
}

// Whether the child `pid` has ended (or is no longer this process's).
// Async-signal-safe.
bool hasEnded(int pid)
{
    siginfo_t info {};
    if (::syscall(SYS_waitid, P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT, nullptr) != 0)
        return errno == ECHILD;
    return info.si_pid == pid;
}

// Reaps the child `pid` if it has ended; true when it did.
bool reapIfEnded(int pid)
{
    siginfo_t info {};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG) == 0 && info.si_pid == pid;
}

// One look at the children: what it found still running, signalled, and
// what it reaped.
struct Sweep {
    long session = 0;
    int signalled = 0;
    int reaped = 0;
    std::vector<RefusingOrphan>* refusing = nullptr;  // the end of the run only
};

// An adopted orphan in this process's session that still runs is killed;
// the others are left as they are. Async-signal-safe.
void killIfInSession(int pid, void* context)
{
    Sweep& sweep = *static_cast<Sweep*>(context);
    if (ownChild(pid) || hasEnded(pid) || ::syscall(SYS_getsid, pid) != sweep.session)
        return;
    if (killWithItsGroup(pid))
        ++sweep.signalled;
}

// The command name of `pid` (its /proc "comm"), empty when unknown.
std::string commandNameOf(int pid)
{
    char path[64];
    buildPath(path, "/proc/", pid, "/comm");
    const long fd = rawOpen(path, O_RDONLY);
    if (fd < 0)
        return std::string();
    char text[64];
    const long got = rawRead(static_cast<int>(fd), text, sizeof text);
    rawClose(static_cast<int>(fd));
    std::string name(text, got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// An adopted orphan that has ended is reaped; one still running in this
// process's session is killed, or noted when it refuses the signal.
void reapOrKillIfInSession(int pid, void* context)
{
    Sweep& sweep = *static_cast<Sweep*>(context);
    if (ownChild(pid))
        return;
    if (reapIfEnded(pid)) {
        ++sweep.reaped;
        return;
    }
    if (::getsid(pid) != sweep.session)
        return;
    if (killWithItsGroup(pid)) {
        ++sweep.signalled;
        return;
    }
    for (const RefusingOrphan& known : *sweep.refusing)
        if (known.pid == pid)
            return;
    sweep.refusing->push_back(RefusingOrphan{pid, commandNameOf(pid)});
}

// An adopted orphan that has ended is reaped.
void reapIfOrphanEnded(int pid, void* context)
{
    if (!ownChild(pid) && reapIfEnded(pid))
        ++static_cast<Sweep*>(context)->reaped;
}

// Async-signal-safe.
long monotonicMilliseconds()
{
    struct timespec now {};
    ::syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

} // namespace

bool adoptToolOrphans()
{
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0)
        return false;
    adopting.store(true);
    return true;
}

void keepToolOrphansInSight()
{
    if (!adopting.load() || mainChildren.load() >= 0)
        return;
    char path[64];
    buildPath(path, "/proc/self/task/", ::getpid(), "/children");
    const long fd = rawOpen(path, O_RDONLY);
    int none = -1;
    if (fd >= 0 && !mainChildren.compare_exchange_strong(none, static_cast<int>(fd)))
        rawClose(static_cast<int>(fd));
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
    // Most tools leave nothing: when no child at all has ended, there is
    // nothing to walk.
    siginfo_t any {};
    if (::waitid(P_ALL, 0, &any, WEXITED | WNOHANG | WNOWAIT) != 0 || any.si_pid <= 0)
        return;
    // Each ended orphan by its own number: a child of this process's own
    // that has ended, or one that never ends, stops none of the others.
    Sweep sweep;
    forEachChild(reapIfOrphanEnded, &sweep);
}

std::vector<RefusingOrphan> endToolOrphans(int milliseconds)
{
    std::vector<RefusingOrphan> refusing;
    if (!adopting.load())
        return refusing;
    std::lock_guard<std::mutex> lock(orphanWork);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Each pass reaps what the last one killed and kills the orphans that
    // the killed ones left (they came to this process before their parent
    // ended, so a pass after the one that reaped it finds them), until a
    // pass finds nothing to do. One that refuses the signal is not waited
    // for.
    for (;;) {
        Sweep sweep;
        sweep.session = static_cast<long>(::getsid(0));
        sweep.refusing = &refusing;
        forEachChild(reapOrKillIfInSession, &sweep);
        if ((sweep.signalled == 0 && sweep.reaped == 0) || std::chrono::steady_clock::now() >= deadline)
            return refusing;
        if (sweep.signalled > 0)
            ::poll(nullptr, 0, 5);
    }
}

void killToolOrphansNow(int milliseconds)
{
    if (!adopting.load())
        return;
    // The killed tools and orphans end in a moment; what each leaves comes
    // to this process before it has ended. Settled once nothing in this
    // session (an orphan or a tool of the run's own) runs any longer, seen
    // twice in a row: the second look lists what came up before the
    // first one saw its parent ended. Nothing is reaped here.
    const long deadline = monotonicMilliseconds() + milliseconds;
    const long session = ::syscall(SYS_getsid, 0);
    for (int settled = 0;;) {
        Sweep sweep;
        sweep.session = session;
        forEachChild(killIfInSession, &sweep);
        settled = sweep.signalled == 0 && !rememberedChildRunning() ? settled + 1 : 0;
        if (settled == 2 || monotonicMilliseconds() >= deadline)
            return;
        const struct timespec pause = {0, 2 * 1000 * 1000};
        ::syscall(SYS_nanosleep, &pause, nullptr);
    }
}
