#include "platform/FatalSignals.h"

#include "platform/ChildGroups.h"
#include "platform/SignalSafeText.h"
#include "platform/ToolOrphans.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

// The signals the handler catches: the six of the design first, then the
// other signals whose default action ends the process. Faults are those
// the process raises itself; they are never held.
struct CaughtSignal {
    int number;
    const char* text;  // the name, ")" and a line end
    bool fault;
};

const CaughtSignal caughtSignals[] = {
    {SIGINT, "SIGINT)\n", false},
    {SIGABRT, "SIGABRT)\n", true},
    {SIGILL, "SIGILL)\n", true},
    {SIGFPE, "SIGFPE)\n", true},
    {SIGSEGV, "SIGSEGV)\n", true},
    {SIGTERM, "SIGTERM)\n", false},
    {SIGHUP, "SIGHUP)\n", false},
    {SIGQUIT, "SIGQUIT)\n", false},
    {SIGUSR1, "SIGUSR1)\n", false},
    {SIGUSR2, "SIGUSR2)\n", false},
    {SIGALRM, "SIGALRM)\n", false},
    {SIGVTALRM, "SIGVTALRM)\n", false},
    {SIGPROF, "SIGPROF)\n", false},
    {SIGXCPU, "SIGXCPU)\n", false},
    {SIGIO, "SIGIO)\n", false},
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT)\n", false},
#endif
#ifdef SIGPWR
    {SIGPWR, "SIGPWR)\n", false},
#endif
    {SIGTRAP, "SIGTRAP)\n", true},
    {SIGBUS, "SIGBUS)\n", true},
    {SIGSYS, "SIGSYS)\n", true},
};

// How long the handler waits at most for the killed tools to end, so that
// what they moved out of their groups is killed too.
constexpr int kOrphanWaitMilliseconds = 250;

// Signals ignored so that the failing write reports the problem.
const int ignoredSignals[] = {SIGPIPE, SIGXFSZ};

// Which of them the caller handed over ignored, one bit each in the order
// above; read by the first installSignalHandlers (a later one finds them
// ignored by this process itself).
std::atomic<bool> callerActionsRead {false};
// Set by the first fatal handler to run; any later one leaves the ending to it.
std::atomic<bool> fatalSignalTaken {false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler sets it");
std::atomic<unsigned> ignoredByCaller {0};

void readCallerActions()
{
    if (callerActionsRead.exchange(true))
        return;
    unsigned ignored = 0;
    for (unsigned i = 0; i < sizeof ignoredSignals / sizeof ignoredSignals[0]; ++i) {
        struct sigaction current;
        if (::sigaction(ignoredSignals[i], nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
            ignored |= 1u << i;
    }
    ignoredByCaller.store(ignored);
}

// Sets `signalNumber` to `handler` (SIG_IGN, SIG_DFL) whatever it was.
bool forceAction(int signalNumber, void (*handler)(int))
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

// Writes the whole text to descriptor 2, retrying after short writes and
// interruptions; gives up silently on any other failure.
void writeToStandardError(const char* text)
{
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t written = ::write(2, text, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        text += written;
        left -= static_cast<std::size_t>(written);
    }
}

bool isRealTime(int signalNumber)
{
    return signalNumber >= SIGRTMIN && signalNumber <= SIGRTMAX;
}

// "SIGRTMIN+n)\n" for a real-time signal, built without the heap.
void writeRealTimeName(int signalNumber)
{
    char text[32];
    std::size_t length = appendText(text, sizeof text, 0, "SIGRTMIN+");
    length = appendDecimal(text, sizeof text, length, signalNumber - SIGRTMIN);
    length = appendText(text, sizeof text, length, ")\n");
    text[length] = '\0';
    writeToStandardError(text);
}

// The signals another process can send to end this one.
void fillHeldSet(sigset_t& set)
{
    sigemptyset(&set);
    for (const CaughtSignal& caught : caughtSignals)
        if (!caught.fault) sigaddset(&set, caught.number);
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) sigaddset(&set, n);
}

// Catches `signalNumber` with `handler`, unless it is ignored: ignored by
// whoever started this process (nohup, a background job of a shell), it
// stays so, as the shells and the GNU conventions have it.
bool catchUnlessIgnored(int signalNumber, void (*handler)(int))
{
    struct sigaction current;
    if (::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN)
        return true;
    return forceAction(signalNumber, handler);
}

} // namespace

bool installSignalHandlers(FatalSignalHandler handler)
{
    bool all = true;
    for (const CaughtSignal& caught : caughtSignals) all = catchUnlessIgnored(caught.number, handler) && all;
    for (int n = SIGRTMIN; n <= SIGRTMAX; ++n) all = catchUnlessIgnored(n, handler) && all;
    readCallerActions();
    for (int ignored : ignoredSignals) all = forceAction(ignored, SIG_IGN) && all;
    // This process waits for its own children: an ignored SIGCHLD (or
    // SA_NOCLDWAIT) inherited from the caller would have the system reap
    // them unseen, and free their numbers while they are still signalled.
    all = forceAction(SIGCHLD, SIG_DFL) && all;
    return all;
}

bool ignoredForItself(int signalNumber)
{
    for (unsigned i = 0; i < sizeof ignoredSignals / sizeof ignoredSignals[0]; ++i)
        if (ignoredSignals[i] == signalNumber)
            return (ignoredByCaller.load() & (1u << i)) == 0;
    return false;
}

void reportFatalSignal(int signalNumber)
{
    int savedErrno = errno;
    writeToStandardError("Caught signal: (");
    if (isRealTime(signalNumber)) {
        writeRealTimeName(signalNumber);
    } else {
        for (const CaughtSignal& caught : caughtSignals)
            if (caught.number == signalNumber) writeToStandardError(caught.text);
    }
    writeToStandardError("Please contact Ondrel.\n");
    errno = savedErrno;
}

// Not instrumented: the sanitizer would call its own no-return hook before
// _exit, which prints a warning when the signal interrupts a thread whose
// stack it does not know yet (one just being started), and the report on
// standard error must be the handler's alone.
__attribute__((no_sanitize("address", "undefined"))) void fatalSignalHandler(int signalNumber)
{
    // One report, one ending: tools that signal the run from several
    // threads at once would otherwise interleave two reports. This thread
    // takes no further signal; one that comes to another thread meanwhile
    // waits there for the first handler's _exit.
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    if (fatalSignalTaken.exchange(true)) {
        for (;;)
            ::pause();
    }
    // The children first: a tool must not outlive the run, whatever the
    // report costs; then what the ended tools left in this session, once
    // they have ended (a bounded wait).
    killRememberedChildGroups();
    killToolOrphansNow(kOrphanWaitMilliseconds);
    reportFatalSignal(signalNumber);
    ::_exit(19);
}

bool holdTerminationSignals()
{
    sigset_t set;
    fillHeldSet(set);
    return ::sigprocmask(SIG_BLOCK, &set, nullptr) == 0;
}

bool releaseTerminationSignals()
{
    sigset_t set;
    fillHeldSet(set);
    return ::sigprocmask(SIG_UNBLOCK, &set, nullptr) == 0;
}
