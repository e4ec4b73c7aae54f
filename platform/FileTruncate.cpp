/*
 * Asks for the size of, or truncates, the file under a stdio stream by going through its
 * descriptor with fstat and ftruncate. duplicateStream makes a close-on-exec copy of a descriptor
 * and wraps it in a new stream.
 */
#include "platform/FileTruncate.h"

#include "platform/Descriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

bool streamFileSize(std::FILE* stream, std::uint64_t& size)
{
    if (!stream) return false;
    int fd = fileno(stream);
    if (fd < 0) return false;
    struct stat info;
    if (fstat(fd, &info) != 0) return false;
    // Pipes and other non-regular files give false and leave size untouched.
    if (!S_ISREG(info.st_mode)) return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool truncateStream(std::FILE* stream, std::uint64_t size)
{
    if (!stream) return false;
    int fd = fileno(stream);
    if (fd < 0) return false;
    return ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool duplicateStream(int descriptor, const char* mode, std::FILE*& stream, int& error)
{
    stream = nullptr;
    // The copy gets the lowest free descriptor number and has close-on-exec set, so child
    // processes do not inherit it.
    Descriptor copy(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    if (!copy.valid()) {
        error = errno;
        return false;
    }
    stream = ::fdopen(copy.get(), mode);
    if (stream == nullptr) {
        error = errno;
        return false;
    }
    copy.release();  // the stream's now
    return true;
}
