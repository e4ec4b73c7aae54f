#pragma once
// What the process's own settings allow the files it creates and opens.

#include <cstddef>

// The permission bits of a newly created file: 0666 less the umask. It sets
// the umask for a moment to read it: not while other threads create files.
unsigned newFileMode();
// How many more file descriptors the process may open now (its limit less
// those open); a large number when there is no limit, 0 when the limit or
// the open ones cannot be read (taken as scarce: callers then use the
// fewest threads).
std::size_t freeDescriptorCount();
