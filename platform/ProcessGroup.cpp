#include "platform/ProcessGroup.h"

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

bool becomeProcessGroupLeader()
{
    return ::setpgid(0, 0) == 0;
}

bool killProcessGroup(std::int64_t leader)
{
    // kill(0) and kill(-1) would reach this process's own group or every
    // process: only a real leader is signalled.
    if (leader <= 0)
        return false;
    return ::kill(-static_cast<pid_t>(leader), SIGKILL) == 0;
}
