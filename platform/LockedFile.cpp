#include "platform/LockedFile.h"

#include "platform/ByteCopy.h"
#include "platform/FileCopy.h"
#include "platform/FileError.h"
#include "platform/LockWait.h"
#include "platform/RegularFile.h"
#include "platform/RewriteObserver.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Symbolic links followed from one name, as the system does.
constexpr int linkHops = 40;

// Times the lock is taken again because the name was given to another file
// meanwhile.
constexpr int renameRounds = 100;

}  // namespace

LockedFile::Outcome LockedFile::lock(const std::string& path, int waitMilliseconds, int& error)
{
    LockWait wait(waitMilliseconds, waitMilliseconds);
    return lock(path, wait, error);
}

LockedFile::Outcome LockedFile::lock(const std::string& path, LockWait& wait, int& error)
{
    release();
    error = 0;
    if (!m_entry.assign(path, error))
        return failed;
    int hops = 0;
    for (int round = 0; round < renameRounds;) {
        // Each attempt starts afresh: what an earlier one met (a link, a
        // file replaced) says nothing about this one.
        error = 0;
        switch (lockOnce(wait, error)) {
        case Attempt::locked:
            observeRewrite("locked", m_entry.path());
            return locked;
        case Attempt::busy:
            m_entry.close();
            return busy;
        case Attempt::failed:
            m_entry.close();
            return failed;
        case Attempt::missing:
            if (hops == 0)
                return missing;
            // A link to nothing: creating the file it names would put a
            // file where the user never had one; the link is left as it is.
            m_entry.close();
            error = ENOENT;
            return failed;
        case Attempt::replaced:
            ++round;  // another writer put a new file under the name: lock that
            break;
        case Attempt::link: {
            // Followed to the file it names, which is rewritten where it lies.
            std::vector<char> target(PATH_MAX + 1);
            const ssize_t length =
                ::readlinkat(m_entry.directory(), m_entry.name().c_str(), target.data(), target.size());
            if (length < 0 && (errno == ENOENT || errno == EINVAL)) {
                ++round;  // gone, or no link any more, since the open: look again
                break;
            }
            if (length < 0 || ++hops > linkHops) {
                error = length < 0 ? errno : ELOOP;
                m_entry.close();
                return failed;
            }
            EntryName next;
            if (!next.assignLinkTarget(m_entry, std::string(target.data(), static_cast<std::size_t>(length)),
                                       error)) {
                m_entry.close();
                return failed;
            }
            m_entry = std::move(next);
            break;
        }
        }
    }
    m_entry.close();
    error = fileChangedError;
    return failed;
}

LockedFile::Attempt LockedFile::lockOnce(LockWait& wait, int& error)
{
    const int directory = m_entry.directory();
    const char* name = m_entry.name().c_str();
    Descriptor fd;
    do {
        fd.reset(::openat(directory, name, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    } while (!fd.valid() && errno == EINTR);
    struct stat held;
    if (!fd.valid()) {
        error = errno;
        if (error == ENOENT)
            return Attempt::missing;
        if (error == ELOOP)
            return Attempt::link;  // the name is one component: a symbolic link
        // Say what is there when it is no regular file (a directory, a
        // socket), or when it cannot be written.
        struct stat named;
        if (::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(named.st_mode) &&
            !S_ISLNK(named.st_mode))
            error = notRegularFileError;
        return Attempt::failed;
    }
    if (!statRegularFile(fd.get(), held, error))
        return Attempt::failed;
    // A file whose mode lets nobody write it is read-only to its user's
    // mind, even to a user the system lets write anything.
    if ((held.st_mode & 0222) == 0) {
        error = EACCES;
        return Attempt::failed;
    }
    const auto start = std::chrono::steady_clock::now();
    auto pause = std::chrono::milliseconds(1);
    while (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            error = errno;
            return Attempt::failed;
        }
        if (!wait.waits()) {
            error = EWOULDBLOCK;
            return Attempt::busy;
        }
        if (wait.over(start)) {
            wait.gaveUp();
            error = lockTimeoutError;
            return Attempt::failed;
        }
        // Polled: flock has no time limit of its own, and the termination
        // signals are held while it waits.
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(50));
    }
    struct stat named;
    if (::fstat(fd.get(), &held) != 0) {
        error = errno;
        return Attempt::failed;
    }
    if (::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != held.st_dev ||
        named.st_ino != held.st_ino) {
        // Another writer put a new copy in place while we waited: the
        // locked file is no longer the one the name gives.
        return Attempt::replaced;
    }
    m_descriptor = std::move(fd);
    m_size = static_cast<std::uint64_t>(held.st_size);
    m_mode = static_cast<unsigned>(held.st_mode & 07777);
    m_owner = static_cast<unsigned>(held.st_uid);
    m_group = static_cast<unsigned>(held.st_gid);
    m_links = static_cast<std::uint64_t>(held.st_nlink);
    m_device = static_cast<std::uint64_t>(held.st_dev);
    m_inode = static_cast<std::uint64_t>(held.st_ino);
    return Attempt::locked;
}

std::string LockedFile::copyName() const
{
    return copyNameFor(m_device, m_inode);
}

void LockedFile::release()
{
    m_descriptor.reset();  // closing the last descriptor drops the lock
    m_entry.close();
}

bool LockedFile::appendInPlace(int from, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& parts,
                               int& error)
{
    // A writer that does not lock appended since the lock: writing at the
    // size seen then would overwrite its bytes.
    struct stat now;
    if (::fstat(m_descriptor.get(), &now) != 0) {
        error = errno;
        return false;
    }
    if (static_cast<std::uint64_t>(now.st_size) != m_size) {
        error = fileChangedError;
        return false;
    }
    std::uint64_t at = m_size;
    bool whole = true;
    for (const auto& [offset, length] : parts)
        if (!(whole = copyBytes(from, offset, length, m_descriptor.get(), &at, error)))
            break;
    if (whole && ::fdatasync(m_descriptor.get()) != 0) {
        error = errno;
        whole = false;
    }
    if (!whole) {
        // Cut back what was written of the block: the file as it was.
        while (::ftruncate(m_descriptor.get(), static_cast<off_t>(m_size)) != 0 && errno == EINTR) {
        }
        ::fdatasync(m_descriptor.get());
        return false;
    }
    observeRewrite("append", m_entry.path());
    return true;
}
