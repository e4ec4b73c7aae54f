#include "platform/ProcessLimits.h"

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>

unsigned newFileMode()
{
    // umask can only be read by setting it: call this before starting
    // threads that create files.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}

std::size_t freeDescriptorCount()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return 0;
    if (limit.rlim_cur == RLIM_INFINITY)
        return 1u << 20;
    // Unknown counts as scarce: the directory cannot be opened exactly when
    // no descriptor is left (or /proc is not there).
    DIR* open = ::opendir("/proc/self/fd");
    if (!open)
        return 0;
    std::size_t used = 0;
    while (const dirent* entry = ::readdir(open))
        used += entry->d_name[0] != '.';
    ::closedir(open);
    used = used > 0 ? used - 1 : 0;  // the directory's own descriptor
    return limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur - used) : 0;
}
