#include "platform/SpawnedChild.h"

#include "platform/ChildGroups.h"
#include "platform/FatalSignals.h"
#include "platform/ProgramLookup.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The kernel's signal set: _NSIG bits.
constexpr long kKernelSigsetBytes = _NSIG / 8;

// A kernel signal set with every bit set, the C library's own signals
// included (sigfillset leaves those out): nothing of this process runs in
// the child, which shares its memory until the exec.
struct KernelSignalSet {
    unsigned long words[(_NSIG + 8 * sizeof(unsigned long) - 1) / (8 * sizeof(unsigned long))];
};

// Sets the calling thread's mask to `set` with the raw system call (the
// C library's wrappers keep their own signals open); `previous` gets the
// old one.
void setRawMask(const KernelSignalSet& set, KernelSignalSet* previous)
{
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &set, previous, kKernelSigsetBytes);
}

// Everything the child needs, made ready by this process: between its start
// and the exec the child shares this process's memory, so it may not
// allocate, take a lock or run a handler of ours.
struct ChildPlan {
    const char* path = nullptr;
    char* const* argv = nullptr;
    char* const* envp = nullptr;
    int input = -1;   // each above 2, so that placing one never overwrites another
    int output = -1;
    int error = -1;
    long parent = 0;
    int resetSignals[_NSIG] = {};
    int resetCount = 0;
    volatile int failure = 0;  // the errno of the step that failed, set by the child
};

// The kernel's sigaction record with every field zero means the default
// action, no flags and an empty mask on every architecture; this is larger
// than any of them.
struct DefaultKernelAction {
    unsigned long words[8] = {};
};

constexpr std::size_t kChildStack = 64 * 1024;

// Without a descriptor for a child's end, the end is looked for this often.
constexpr int kEndLookMilliseconds = 10;

// The child, on a stack of its own, until the exec. Only raw system calls
// (no C library wrapper that a sanitizer intercepts, nothing that could run
// a handler of this process: every signal stays held until the mask is
// emptied right before the exec); the sanitizers stay out of it because it
// runs beside the parent's frames.
__attribute__((no_sanitize("address", "undefined"))) int runChild(void* argument)
{
    ChildPlan* plan = static_cast<ChildPlan*>(argument);
    ::syscall(SYS_setpgid, 0, 0);
    // A child whose parent dies ends too; a parent that died before this
    // line is no longer the one that started it.
    ::syscall(SYS_prctl, PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
    if (::syscall(SYS_getppid) != plan->parent)
        ::syscall(SYS_exit, 127);
    // The child records its own group before its program runs: a fatal
    // signal that another thread of this process handles while the starting
    // thread has not yet come back from the clone still finds it. A group no
    // fatal signal would end never runs.
    if (!rememberChildGroup(static_cast<int>(::syscall(SYS_getpid)))) {
        plan->failure = EAGAIN;
        ::syscall(SYS_exit, 127);
    }
    // Caught signals to the default action before any is let through.
    const DefaultKernelAction defaults;
    for (int i = 0; i < plan->resetCount; ++i)
        ::syscall(SYS_rt_sigaction, plan->resetSignals[i], &defaults, nullptr, kKernelSigsetBytes);
    if (::syscall(SYS_dup3, plan->input, 0, 0) < 0 || ::syscall(SYS_dup3, plan->output, 1, 0) < 0 ||
        ::syscall(SYS_dup3, plan->error, 2, 0) < 0) {
        plan->failure = errno;
        ::syscall(SYS_exit, 127);
    }
    const KernelSignalSet noSignals {};
    ::syscall(SYS_rt_sigprocmask, SIG_SETMASK, &noSignals, nullptr, kKernelSigsetBytes);
    ::syscall(SYS_execve, plan->path, plan->argv, plan->envp);
    plan->failure = errno;
    ::syscall(SYS_exit, 127);
    return 127;
}

// `fd` moved above the standard descriptors (none when that fails).
Descriptor aboveStandard(Descriptor fd)
{
    if (!fd.valid() || fd.get() > 2)
        return fd;
    return Descriptor(::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3));
}

// The descriptors of one start; those not handed on are closed. Each is
// closed at every exec, so that a child another thread starts meanwhile
// holds none of them.
struct StartDescriptors {
    Descriptor input;
    Descriptor output[2];
    Descriptor error[2];

    // False with errno set when any could not be made.
    bool open()
    {
        input = aboveStandard(Descriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC)));
        if (!input.valid())
            return false;
        for (Descriptor* pipe : {output, error}) {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                return false;
            pipe[0] = aboveStandard(Descriptor(ends[0]));
            pipe[1] = aboveStandard(Descriptor(ends[1]));
            if (!pipe[0].valid() || !pipe[1].valid())
                return false;
        }
        return true;
    }
};

// The signals the child sets to their default action: those this process
// catches (their handlers must never run in the child) and the two it
// ignores for itself, unless its caller ignored them too (the child then
// inherits them ignored, as this process did). Read while every signal is
// held, so that no handler changes an action half way.
void signalsToReset(ChildPlan& plan)
{
    for (int n = 1; n < _NSIG; ++n) {
        if (n == SIGKILL || n == SIGSTOP)
            continue;
        struct sigaction current {};
        if (::sigaction(n, nullptr, &current) != 0)
            continue;
        const bool caught = current.sa_handler != SIG_DFL && current.sa_handler != SIG_IGN;
        const bool ownIgnored = current.sa_handler == SIG_IGN && ignoredForItself(n);
        if (caught || ownIgnored)
            plan.resetSignals[plan.resetCount++] = n;
    }
}

// Reaps `pid` if it has ended; true when it did (status set).
bool reapIfEnded(int pid, int& status)
{
    status = 0;
    int got = 0;
    while ((got = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
    }
    return got == pid;
}

int millisecondsLeft(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<long long>(0, left.count()));
}

} // namespace

SpawnedChild::SpawnedChild(int killWaitMilliseconds) : m_killWait(killWaitMilliseconds) {}

SpawnedChild::~SpawnedChild()
{
    killGroupAndReap();
    closeChannel(Output);
    closeChannel(Error);
}

bool SpawnedChild::start(const std::string& program, const std::vector<std::string>& arguments, int& error)
{
    error = 0;
    if (m_pid > 0 || m_pidfd.valid() || m_pipe[Output].valid() || m_pipe[Error].valid()) {
        error = EBUSY;
        return false;
    }
    const std::string path = programToRun(program);
    if (path.empty()) {
        error = ENOENT;
        return false;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    StartDescriptors descriptors;
    if (!descriptors.open()) {
        error = errno;
        return false;
    }
    ChildPlan plan;
    plan.path = path.c_str();
    plan.argv = argv.data();
    plan.envp = environ;
    plan.input = descriptors.input.get();
    plan.output = descriptors.output[1].get();
    plan.error = descriptors.error[1].get();
    plan.parent = ::getpid();

    void* stack = ::mmap(nullptr, kChildStack, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        error = errno;
        return false;
    }
    // Every signal waits until the child runs its program and its group is
    // remembered: a fatal handler then finds the group, and none runs half
    // way through the start, nor in the child.
    KernelSignalSet all, previous;
    std::memset(&all, 0xff, sizeof all);
    setRawMask(all, &previous);
    signalsToReset(plan);
    // The calling thread sleeps until the child has run its program or
    // ended; the exit signal SIGCHLD keeps the ended child a zombie (ours)
    // until it is reaped.
    const int pid = ::clone(runChild, static_cast<char*>(stack) + kChildStack, CLONE_VM | CLONE_VFORK | SIGCHLD, &plan);
    const int failure = pid < 0 ? errno : plan.failure;
    if (pid > 0 && failure == 0) {
        m_pid = pid;
    } else if (pid > 0) {
        // It ended before its program ran: retired (it may have recorded
        // its group), reaped at once, then forgotten.
        retireChildGroup(pid);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        forgetChildGroup(pid);
    }
    setRawMask(previous, nullptr);
    ::munmap(stack, kChildStack);
    if (failure != 0) {
        error = failure;
        return false;
    }

    // Without it (a kernel before 5.3, a filter that refuses it, no
    // descriptor left) the end is looked for between short waits instead.
    m_pidfd.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    for (Channel channel : {Output, Error}) {
        Descriptor(&pipe)[2] = channel == Output ? descriptors.output : descriptors.error;
        m_pipe[channel] = std::move(pipe[0]);
        const int fd = m_pipe[channel].get();
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    return true;
}

SpawnedChild::Events SpawnedChild::poll(int milliseconds) const
{
    Events events;
    struct pollfd watched[3];
    int what[3];
    nfds_t count = 0;
    for (Channel channel : {Output, Error}) {
        if (m_pipe[channel].valid()) {
            watched[count] = {m_pipe[channel].get(), POLLIN, 0};
            what[count++] = channel;
        }
    }
    if (m_pidfd.valid()) {
        watched[count] = {m_pidfd.get(), POLLIN, 0};
        what[count++] = -1;
    }
    if (count == 0 && !m_pidfd.valid() && m_pid > 0) {
        // Nothing to watch but the end, which no descriptor shows.
        ::poll(nullptr, 0, milliseconds);
        return events;
    }
    if (count == 0 || ::poll(watched, count, milliseconds) <= 0)
        return events;
    for (nfds_t i = 0; i < count; ++i) {
        if (watched[i].revents == 0)
            continue;
        if (what[i] < 0)
            events.ended = true;
        else
            events.readable[what[i]] = true;
    }
    return events;
}

SpawnedChild::Events SpawnedChild::wait(int milliseconds)
{
    if (m_pidfd.valid() || m_pid <= 0)
        return poll(milliseconds);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
    for (;;) {
        const int left = milliseconds < 0 ? kEndLookMilliseconds : millisecondsLeft(deadline);
        Events events = poll(std::min(left, kEndLookMilliseconds));
        events.ended = state() != State::Running;
        if (events.ended || events.readable[Output] || events.readable[Error] || left == 0)
            return events;
    }
}

long SpawnedChild::read(Channel channel, char* buffer, unsigned long size)
{
    if (!m_pipe[channel].valid())
        return 0;
    const ssize_t got = ::read(m_pipe[channel].get(), buffer, size);
    if (got > 0)
        return static_cast<long>(got);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return -1;
    closeChannel(channel);
    return 0;
}

SpawnedChild::State SpawnedChild::state() const
{
    if (m_pid <= 0)
        return State::Gone;
    siginfo_t info {};
    if (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD ? State::Gone : State::Running;
    return info.si_pid == 0 ? State::Running : State::Ended;
}

void SpawnedChild::killGroup() const
{
    ::kill(-m_pid, SIGKILL);
    // Also when it could not lead a group of its own.
    ::kill(m_pid, SIGKILL);
}

bool SpawnedChild::reap(End& end)
{
    const State now = state();
    if (now == State::Running)
        return false;
    if (now == State::Gone) {
        if (m_pid <= 0)
            return false;
        // Reaped by someone else (SIGCHLD ignored after all): its number
        // may name another process now, so nothing is sent to it. Ended,
        // but how is unknown, so never a clean end.
        forgetChildGroup(m_pid);
        finishReap(-1, &end);
        return true;
    }
    // The ended leader keeps its group's number reserved until it is
    // reaped: what it left running there is ended now, while the number
    // still names that group. Retired, not forgotten, until it is reaped:
    // it stays this process's own, never taken for an adopted orphan.
    killGroup();
    retireChildGroup(m_pid);
    const int pid = m_pid;
    int status = 0;
    if (!reapIfEnded(m_pid, status))
        status = -1;
    finishReap(status, &end);
    forgetChildGroup(pid);
    return true;
}

void SpawnedChild::killGroupAndReap()
{
    if (m_pid <= 0)
        return;
    if (state() != State::Gone)
        killGroup();
    // Retired before it is reaped: a fatal signal never finds a number
    // that may name another group; forgotten once it is reaped.
    const int pid = m_pid;
    retireChildGroup(pid);
    int status = 0;
    if (!reapWithin(m_killWait, status)) {
        // Stuck in the kernel: left unreaped, so its number stays taken;
        // the run goes on without it. It is no longer this object's: its
        // place is given up and it counts as an adopted orphan from now
        // on, reaped whenever it ends (platform/ToolOrphans.h).
        m_pid = -1;
        m_pidfd.reset();
        forgetChildGroup(pid);
    } else {
        finishReap(status, nullptr);
        forgetChildGroup(pid);
    }
    closeChannel(Output);
    closeChannel(Error);
}

bool SpawnedChild::reapWithin(int milliseconds, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const State now = state();
        if (now == State::Gone) {
            status = -1;
            return true;
        }
        if (now == State::Ended)
            return reapIfEnded(m_pid, status);
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            return false;
        struct pollfd end = {m_pidfd.get(), POLLIN, 0};
        if (m_pidfd.valid())
            ::poll(&end, 1, left);
        else
            ::poll(nullptr, 0, std::min(left, kEndLookMilliseconds));
    }
}

void SpawnedChild::finishReap(int status, End* end)
{
    if (end) {
        if (status == -1) {
            end->bySignal = true;
            end->code = -1;
        } else if (WIFSIGNALED(status)) {
            end->bySignal = true;
            end->code = WTERMSIG(status);
        } else {
            end->bySignal = false;
            end->code = WEXITSTATUS(status);
        }
    }
    m_pid = -1;
    m_pidfd.reset();
}

void SpawnedChild::closeChannel(Channel channel)
{
    m_pipe[channel].reset();
}
