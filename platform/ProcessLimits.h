#pragma once
// What the process's own settings allow the files it creates and opens.

#include <cstddef>

// The permission bits of a newly created file: 0666 less the umask. It sets
// the umask for a moment to read it: not while other threads create files.
unsigned newFileMode();
// How many more file descriptors the process may open now (its limit less
// those open); a large number when the limit cannot be read.
std::size_t freeDescriptorCount();
