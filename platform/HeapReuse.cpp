#include "platform/HeapReuse.h"

#include <malloc.h>

bool keepHeapForReuse()
{
    // Fixed values: setting either turns off the C library's own adjustment
    // of both, which lets a block of a few MiB, freed and asked for again for
    // every file, go back to the system each time.
    const bool trim = ::mallopt(M_TRIM_THRESHOLD, 16 * 1024 * 1024) == 1;
    const bool mmap = ::mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024) == 1;
    return trim && mmap;
}
