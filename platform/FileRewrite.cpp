#include "platform/FileRewrite.h"

#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <random>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Six letters and digits, as mkstemp would choose them (each thread draws
// from its own generator).
std::string randomSuffix()
{
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
    std::string suffix(6, 'X');
    for (char& c : suffix) c = letters[pick(generator)];
    return suffix;
}

}  // namespace

LockedFile::LockedFile(LockedFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_size(other.m_size), m_mode(other.m_mode)
{
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept
{
    if (this != &other) {
        release();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_size = other.m_size;
        m_mode = other.m_mode;
    }
    return *this;
}

LockedFile::Outcome LockedFile::lock(const std::string& path, bool wait, int& error)
{
    release();
    error = 0;
    for (;;) {
        int fd = -1;
        if (!openRegularFile(path, fd, error))
            return error == ENOENT ? missing : failed;
        int taken;
        do {
            taken = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
        } while (taken != 0 && errno == EINTR);
        if (taken != 0) {
            error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? busy : failed;
        }
        struct stat held, named;
        if (::fstat(fd, &held) != 0) {
            error = errno;
            ::close(fd);
            return failed;
        }
        if (::stat(path.c_str(), &named) != 0 || named.st_dev != held.st_dev || named.st_ino != held.st_ino) {
            // Another writer put a new copy in place while we waited: the
            // locked file is no longer the one the path names.
            ::close(fd);
            continue;
        }
        m_descriptor = fd;
        m_size = static_cast<std::uint64_t>(held.st_size);
        m_mode = static_cast<unsigned>(held.st_mode & 07777);
        return locked;
    }
}

void LockedFile::release()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);  // closing the last descriptor drops the lock
    m_descriptor = -1;
}

FileCopy::FileCopy(FileCopy&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_path(std::move(other.m_path))
{
    other.m_path.clear();
}

FileCopy& FileCopy::operator=(FileCopy&& other) noexcept
{
    if (this != &other) {
        discard();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_path = std::move(other.m_path);
        other.m_path.clear();
    }
    return *this;
}

bool FileCopy::create(const std::string& target, unsigned mode, int& error)
{
    discard();
    // A file without a name while it is written: a process killed meanwhile
    // leaves nothing behind. File systems without O_TMPFILE get a named one.
    int fd = ::open(directoryOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0) {
        m_descriptor = fd;
    } else {
        std::string name;
        fd = createNamed(target, name, error);
        if (fd < 0)
            return false;
        m_descriptor = fd;
        m_path = name;
    }
    if (::fchmod(m_descriptor, static_cast<mode_t>(mode)) != 0) {
        error = errno;
        discard();
        return false;
    }
    return true;
}

int FileCopy::createNamed(const std::string& target, std::string& name, int& error)
{
    std::string pattern = target + ".sedimark-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return -1;
    }
    name.assign(buffer.data());
    return fd;
}

bool FileCopy::giveName(const std::string& name, int& error)
{
    const std::string self = "/proc/self/fd/" + std::to_string(m_descriptor);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        error = errno;
        return false;
    }
    m_path = name;
    return true;
}

bool FileCopy::write(const void* data, std::size_t size, int& error)
{
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(m_descriptor, bytes, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool FileCopy::copyFrom(int from, std::uint64_t offset, std::uint64_t length, int& error)
{
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 20)));
    while (length > 0) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        const ssize_t got = ::pread(from, buffer.data(), want, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            return false;
        }
        if (got == 0) {
            error = EIO;
            return false;
        }
        if (!write(buffer.data(), static_cast<std::size_t>(got), error))
            return false;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::uint64_t>(got);
    }
    return true;
}

bool FileCopy::replace(const std::string& target, int& error)
{
    // The copy gets a name of its own just before the rename.
    for (int attempt = 0; m_path.empty(); ++attempt)
        if (!giveName(target + ".sedimark-" + randomSuffix(), error) && (error != EEXIST || attempt > 100))
            return false;
    if (::rename(m_path.c_str(), target.c_str()) != 0) {
        error = errno;
        return false;
    }
    m_path.clear();
    discard();
    return true;
}

bool FileCopy::createAt(const std::string& target, bool& existed, int& error)
{
    existed = false;
    // A link never replaces an existing name: a file another writer created
    // meanwhile is not overwritten.
    const bool linked = m_path.empty() ? giveName(target, error)
                                       : (::link(m_path.c_str(), target.c_str()) == 0 || (error = errno, false));
    if (!linked) {
        existed = error == EEXIST;
        return false;
    }
    if (m_path != target)
        ::unlink(m_path.c_str());
    m_path.clear();
    discard();
    return true;
}

void FileCopy::discard()
{
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    m_path.clear();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

void startWritingOut(int descriptor)
{
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool waitWrittenOut(int descriptor, int& error)
{
    if (::sync_file_range(descriptor, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) == 0)
        return true;
    // File systems without it: the data waits for a full sync.
    if ((errno == ESPIPE || errno == EINVAL || errno == ENOSYS) && ::fdatasync(descriptor) == 0)
        return true;
    error = errno;
    return false;
}

bool syncDirectoryOf(const std::string& path, int& error)
{
    const int fd = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced)
        error = errno;
    ::close(fd);
    return synced;
}

bool outOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

unsigned newFileMode()
{
    // umask can only be read by setting it: call this before starting
    // threads that create files.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666u & ~static_cast<unsigned>(mask);
}
