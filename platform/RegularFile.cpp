#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool statRegularFile(int fd, struct stat& info, int& error)
{
    if (::fstat(fd, &info) != 0)
        error = errno;
    else if (!S_ISREG(info.st_mode))
        error = notRegularFileError;
    else
        return true;
    return false;
}

bool openRegularFile(const std::string& path, int& descriptor, int& error)
{
    descriptor = -1;
    error = 0;
    // O_NONBLOCK: the open of a FIFO without a writer returns at once
    // instead of waiting for one; O_NOCTTY: a terminal never becomes ours.
    Descriptor fd;
    do {
        fd.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    } while (!fd.valid() && errno == EINTR);
    struct stat info;
    if (!fd.valid()) {
        error = errno;
        // A socket cannot be opened at all (ENXIO): say what it is.
        if (error != ENOENT && ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
            error = notRegularFileError;
        return false;
    }
    if (!statRegularFile(fd.get(), info, error))
        return false;
    // O_NONBLOCK stays: it has no effect on a regular file, and clearing it
    // would cost two more calls for every file the run reads.
    descriptor = fd.release();
    return true;
}

bool openRegularFileStream(const std::string& path, std::FILE*& stream, int& error)
{
    stream = nullptr;
    int opened = -1;
    if (!openRegularFile(path, opened, error))
        return false;
    Descriptor fd(opened);
    stream = ::fdopen(fd.get(), "rb");
    if (stream == nullptr) {
        error = errno;
        return false;
    }
    fd.release();  // the stream's now
    return true;
}

bool regularFileOpens(const std::string& path, int& error)
{
    int descriptor = -1;
    if (!openRegularFile(path, descriptor, error))
        return false;
    closeDescriptor(descriptor);
    return true;
}

bool regularFileOpens(const std::string& path)
{
    int error = 0;
    return regularFileOpens(path, error);
}

bool descriptorFileSize(int descriptor, std::uint64_t& size)
{
    size = 0;
    struct stat info;
    if (descriptor < 0 || ::fstat(descriptor, &info) != 0)
        return false;
    size = static_cast<std::uint64_t>(info.st_size);
    return true;
}

bool readAt(int descriptor, std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got, int& error)
{
    got = 0;
    char* bytes = static_cast<char*>(buffer);
    while (got < count) {
        const ssize_t read = ::pread(descriptor, bytes + got, count - got, static_cast<off_t>(offset + got));
        if (read < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (read == 0)
            break;
        got += static_cast<std::size_t>(read);
    }
    return true;
}
