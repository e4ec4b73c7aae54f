/*
 * Works out a data-size limit as the larger of a share of physical memory and a fixed size, then
 * sets it as the soft RLIMIT_DATA. processMemoryLimitFor is kept separate from the system calls so
 * the arithmetic can be called on given values. processMemoryLimit reads back whatever soft limit
 * is in force, whether it was set here or elsewhere.
 */
#include "platform/MemoryLimit.h"

#include <sys/resource.h>
#include <unistd.h>

bool physicalMemory(std::uint64_t& bytes)
{
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) {
        bytes = 0;
        return false;
    }
    bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    return true;
}

std::uint64_t processMemoryLimitFor(unsigned percent, unsigned sizeKB, std::uint64_t physical)
{
    // percent * physical may exceed 64 bits only for absurd inputs; divide
    // first in that case so the result stays meaningful.
    std::uint64_t share;
    // Multiplying first keeps precision: 50 % of 17179869184 bytes gives 8589934592. When the
    // product would overflow, dividing first drops the remainder below 100 bytes.
    if (percent != 0 && physical > UINT64_MAX / percent)
        share = physical / 100 * percent;
    else
        share = static_cast<std::uint64_t>(percent) * physical / 100;
    // Even the largest unsigned KB count times 1024 fits in 64 bits.
    std::uint64_t fixed = static_cast<std::uint64_t>(sizeKB) * 1024u;
    return share > fixed ? share : fixed;
}

bool setProcessMemoryLimit(unsigned percent, unsigned sizeKB)
{
    // Without the machine's size the fixed part alone sets the limit.
    std::uint64_t physical = 0;
    // The result is ignored: on failure physical stays 0, so the share is 0 and sizeKB decides.
    physicalMemory(physical);
    std::uint64_t limit = processMemoryLimitFor(percent, sizeKB, physical);
    struct rlimit current;
    if (::getrlimit(RLIMIT_DATA, &current) != 0) return false;
    rlim_t wanted = static_cast<rlim_t>(limit);
    // A soft limit above a finite hard limit would make setrlimit fail, so the wanted value is
    // lowered to the hard one.
    if (current.rlim_max != RLIM_INFINITY && wanted > current.rlim_max) wanted = current.rlim_max;
    current.rlim_cur = wanted;
    return ::setrlimit(RLIMIT_DATA, &current) == 0;
}

std::uint64_t processMemoryLimit()
{
    struct rlimit current;
    // No limit and an unreadable limit both read as UINT64_MAX, so comparisons against it never
    // trigger.
    if (::getrlimit(RLIMIT_DATA, &current) != 0 || current.rlim_cur == RLIM_INFINITY) return UINT64_MAX;
    return static_cast<std::uint64_t>(current.rlim_cur);
}
