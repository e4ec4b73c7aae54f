#include "platform/ChildGroups.h"

#include <atomic>
#include <csignal>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Zero is a free slot. Each thread of a run waits for its child before it
// starts the next, so a slot per thread is plenty; a start that finds the
// table full fails as a shortage (platform/SpawnedChild.h).
constexpr int kSlots = 256;
std::atomic<int> groups[kSlots];
// Set once a fatal handler has begun to end the groups: a group recorded
// after that might be passed over, so recording fails from then on.
std::atomic<bool> ending {false};

static_assert(std::atomic<int>::is_always_lock_free, "the signal handler reads the table");

} // namespace

// Also called by a child that shares this process's memory, before it runs
// its program: only atomics, nothing a sanitizer instruments.
__attribute__((no_sanitize("address", "undefined"))) bool rememberChildGroup(int leader)
{
    if (leader <= 0)
        return false;
    for (std::atomic<int>& slot : groups) {
        int free = 0;
        if (slot.compare_exchange_strong(free, leader))
            // Both sides store, then load (sequentially consistent): either
            // the handler's loop below finds this slot, or this sees that
            // the run is ending.
            return !ending.load();
    }
    return false;
}

// A retired group's slot holds its leader negated: the handler below
// passes it over, ownChild still finds it.
void forgetChildGroup(int leader)
{
    if (leader <= 0)
        return;
    for (std::atomic<int>& slot : groups) {
        int held = leader;
        if (slot.compare_exchange_strong(held, 0))
            return;
        held = -leader;
        if (slot.compare_exchange_strong(held, 0))
            return;
    }
}

void retireChildGroup(int leader)
{
    if (leader <= 0)
        return;
    for (std::atomic<int>& slot : groups) {
        int held = leader;
        if (slot.compare_exchange_strong(held, -leader))
            return;
    }
}

bool ownChild(int pid)
{
    if (pid <= 0)
        return false;
    for (const std::atomic<int>& slot : groups) {
        const int held = slot.load();
        if (held == pid || held == -pid)
            return true;
    }
    return false;
}

bool childGroupRemembered(int leader)
{
    if (leader <= 0)
        return false;
    for (const std::atomic<int>& slot : groups)
        if (slot.load() == leader)
            return true;
    return false;
}

bool rememberedChildRunning()
{
    for (const std::atomic<int>& slot : groups) {
        const int leader = slot.load();
        if (leader <= 0)
            continue;
        siginfo_t info {};
        if (::syscall(SYS_waitid, P_PID, leader, &info, WEXITED | WNOHANG | WNOWAIT, nullptr) == 0 && info.si_pid == 0)
            return true;
    }
    return false;
}

void killRememberedChildGroups()
{
    ending.store(true);
    for (const std::atomic<int>& slot : groups) {
        const int leader = slot.load();
        if (leader > 0)
            ::kill(-static_cast<pid_t>(leader), SIGKILL);
    }
}
