/*
 * Moves bytes between descriptors by repeating pread, pwrite and write until every byte is done.
 * copyBytes reads chunks of at most 1 MiB and hands each to writeAll, which carries the shared
 * output offset forward. Both retry on EINTR and return the errno of any other failure.
 */
#include "platform/ByteCopy.h"

#include "platform/FileError.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <unistd.h>

bool writeAll(int descriptor, const char* bytes, std::size_t size, std::uint64_t* at, int& error)
{
    while (size > 0) {
        // With `at` set, pwrite leaves the descriptor's own position alone, so the caller's offset
        // is the only record of where writing stands.
        const ssize_t written = at ? ::pwrite(descriptor, bytes, size, static_cast<off_t>(*at))
                                   : ::write(descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        if (at)
            *at += static_cast<std::uint64_t>(written);
    }
    return true;
}

bool copyBytes(int from, std::uint64_t offset, std::uint64_t length, int to, std::uint64_t* at, int& error)
{
    // Not cleared first: only bytes read into it are written out.
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 20));
    const std::unique_ptr<char[]> buffer(new char[size]);
    while (length > 0) {
        // For example, a length of 2.5 MiB is read as 1 MiB, then 1 MiB, then 0.5 MiB.
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, size));
        const ssize_t got = ::pread(from, buffer.get(), want, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (got == 0) {
            error = fileChangedError;  // cut short by a writer that does not lock
            return false;
        }
        if (!writeAll(to, buffer.get(), static_cast<std::size_t>(got), at, error))
            return false;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::uint64_t>(got);
    }
    return true;
}
