#include "platform/FileRewrite.h"

#include "platform/FileAttributes.h"
#include "platform/LockWait.h"
#include "platform/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <random>
#include <thread>
#include <fcntl.h>
#include <dirent.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Symbolic links followed from one name, as the system does.
constexpr int linkHops = 40;

// Times the lock is taken again because the name was given to another file
// meanwhile, and times a copy's name is taken back from a killed writer.
constexpr int renameRounds = 100;

RewriteObserver observer = nullptr;

void observe(const char* step, const std::string& name)
{
    if (observer)
        observer(step, name);
}

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens the directory `path` of any length, relative to `from` (a
// directory or AT_FDCWD): pieces shorter than PATH_MAX, each ending at a
// '/', opened one from the other with O_PATH (the slashes between two
// pieces are left out: a piece that began with one would start from the
// root). -1 with `error` on failure.
int openLongDirectory(int from, const std::string& path, int& error)
{
    int base = from;
    std::size_t at = 0;
    while (at < path.size()) {
        std::size_t end = path.size();
        if (end - at >= PATH_MAX - 1) {
            end = path.rfind('/', at + PATH_MAX - 2);
            if (end == std::string::npos || end <= at) {
                error = ENAMETOOLONG;
                if (base >= 0)
                    ::close(base);
                return -1;
            }
        }
        const std::string piece = end == at ? std::string("/") : path.substr(at, end - at);
        const int fd = ::openat(base, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            error = errno;
        if (base >= 0 && base != from)
            ::close(base);
        if (fd < 0)
            return -1;
        base = fd;
        at = end + 1;
        while (at < path.size() && path[at] == '/') ++at;
    }
    // The empty path: the directory itself, as a descriptor of its own.
    if (base == from) {
        base = ::openat(from, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (base < 0)
            error = errno;
    }
    return base;
}

std::string hexadecimal(std::uint64_t value)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    return text;
}

// A name for the copy of a missing file that no other writer uses: the
// process and 64 random bits.
std::string ownCopyName()
{
    thread_local std::mt19937_64 random{std::random_device{}() ^
                                        (static_cast<std::uint64_t>(::getpid()) << 32)};
    return ".sm-" + hexadecimal(static_cast<std::uint64_t>(::getpid())) + "-" + hexadecimal(random());
}

bool writeAll(int descriptor, const char* bytes, std::size_t size, std::uint64_t* at, int& error)
{
    while (size > 0) {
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

// Copies `length` bytes at `offset` of `from` to `to` (at `*at`, or at its
// position when null); fileChangedError when `from` ends first.
bool copyBytes(int from, std::uint64_t offset, std::uint64_t length, int to, std::uint64_t* at, int& error)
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
            error = fileChangedError;  // cut short by a writer that does not lock
            return false;
        }
        if (!writeAll(to, buffer.data(), static_cast<std::size_t>(got), at, error))
            return false;
        offset += static_cast<std::uint64_t>(got);
        length -= static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace

// ---- EntryName

EntryName::EntryName(EntryName&& other) noexcept
    : m_directory(std::exchange(other.m_directory, -1)), m_path(std::move(other.m_path)),
      m_name(std::move(other.m_name))
{
}

EntryName& EntryName::operator=(EntryName&& other) noexcept
{
    if (this != &other) {
        close();
        m_directory = std::exchange(other.m_directory, -1);
        m_path = std::move(other.m_path);
        m_name = std::move(other.m_name);
    }
    return *this;
}

bool EntryName::assign(const std::string& path, int& error)
{
    m_path = path;
    return open(AT_FDCWD, path, error);
}

bool EntryName::assignLinkTarget(const EntryName& from, const std::string& target, int& error)
{
    const bool absolute = !target.empty() && target.front() == '/';
    m_path = absolute ? target : from.directoryPath() + "/" + target;
    return open(absolute ? AT_FDCWD : from.directory(), target, error);
}

bool EntryName::open(int base, const std::string& path, int& error)
{
    close();
    m_name = baseOf(path);
    m_directory = openLongDirectory(base, directoryOf(path), error);
    return m_directory >= 0;
}

void EntryName::close()
{
    if (m_directory >= 0)
        ::close(m_directory);
    m_directory = -1;
}

std::string EntryName::directoryPath() const
{
    return directoryOf(m_path);
}

// ---- LockedFile

LockedFile::LockedFile(LockedFile&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_entry(std::move(other.m_entry)),
      m_size(other.m_size), m_mode(other.m_mode), m_owner(other.m_owner), m_group(other.m_group),
      m_links(other.m_links), m_device(other.m_device), m_inode(other.m_inode)
{
}

LockedFile& LockedFile::operator=(LockedFile&& other) noexcept
{
    if (this != &other) {
        release();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_entry = std::move(other.m_entry);
        m_size = other.m_size;
        m_mode = other.m_mode;
        m_owner = other.m_owner;
        m_group = other.m_group;
        m_links = other.m_links;
        m_device = other.m_device;
        m_inode = other.m_inode;
    }
    return *this;
}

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
            observe("locked", m_entry.path());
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
    int fd;
    do {
        fd = ::openat(directory, name, O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    struct stat held;
    if (fd < 0) {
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
    if (!keepIfRegularFile(fd, held, error))
        return Attempt::failed;
    // A file whose mode lets nobody write it is read-only to its user's
    // mind, even to a user the system lets write anything.
    if ((held.st_mode & 0222) == 0) {
        ::close(fd);
        error = EACCES;
        return Attempt::failed;
    }
    const auto start = std::chrono::steady_clock::now();
    auto pause = std::chrono::milliseconds(1);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            error = errno;
            ::close(fd);
            return Attempt::failed;
        }
        if (!wait.waits()) {
            ::close(fd);
            error = EWOULDBLOCK;
            return Attempt::busy;
        }
        if (wait.over(start)) {
            ::close(fd);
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
    if (::fstat(fd, &held) != 0) {
        error = errno;
        ::close(fd);
        return Attempt::failed;
    }
    if (::fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_dev != held.st_dev ||
        named.st_ino != held.st_ino) {
        // Another writer put a new copy in place while we waited: the
        // locked file is no longer the one the name gives.
        ::close(fd);
        return Attempt::replaced;
    }
    m_descriptor = fd;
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
    if (m_descriptor >= 0)
        ::close(m_descriptor);  // closing the last descriptor drops the lock
    m_descriptor = -1;
    m_entry.close();
}

bool LockedFile::appendInPlace(int from, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& parts,
                               int& error)
{
    std::uint64_t at = m_size;
    bool whole = true;
    for (const auto& [offset, length] : parts)
        if (!(whole = copyBytes(from, offset, length, m_descriptor, &at, error)))
            break;
    if (whole && ::fdatasync(m_descriptor) != 0) {
        error = errno;
        whole = false;
    }
    if (!whole) {
        // Cut back what was written of the block: the file as it was.
        while (::ftruncate(m_descriptor, static_cast<off_t>(m_size)) != 0 && errno == EINTR) {
        }
        ::fdatasync(m_descriptor);
        return false;
    }
    observe("append", m_entry.path());
    return true;
}

// ---- FileCopy

FileCopy::FileCopy(FileCopy&& other) noexcept
    : m_descriptor(std::exchange(other.m_descriptor, -1)), m_directory(other.m_directory),
      m_name(std::move(other.m_name)), m_copyName(std::move(other.m_copyName)), m_target(std::move(other.m_target))
{
    other.m_name.clear();
}

FileCopy& FileCopy::operator=(FileCopy&& other) noexcept
{
    if (this != &other) {
        discard();
        m_descriptor = std::exchange(other.m_descriptor, -1);
        m_directory = other.m_directory;
        m_name = std::move(other.m_name);
        m_copyName = std::move(other.m_copyName);
        m_target = std::move(other.m_target);
        other.m_name.clear();
    }
    return *this;
}

bool FileCopy::create(const EntryName& target, const std::string& copyName, unsigned mode, int& error)
{
    discard();
    m_directory = target.directory();
    m_copyName = copyName;
    m_target = target.path();
    // A file without a name while it is written: a process killed meanwhile
    // leaves nothing behind.
    int fd = ::openat(m_directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // File systems without it: the copy has its name from the start. A
        // copy under the locked file's copy name is a killed writer's (the
        // caller holds that file's lock): it goes. A missing file's copy
        // takes a name of this writer's own, and never removes another's.
        std::string name = copyName.empty() ? ownCopyName() : copyName;
        for (int round = 0; fd < 0 && round < renameRounds; ++round) {
            fd = ::openat(m_directory, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
            if (fd >= 0 || errno != EEXIST)
                break;
            if (copyName.empty())
                name = ownCopyName();
            else if (::unlinkat(m_directory, name.c_str(), 0) != 0)
                break;
        }
        if (fd >= 0)
            m_name = name;
    }
    if (fd < 0) {
        error = errno;
        return false;
    }
    m_descriptor = fd;
    if (::fchmod(m_descriptor, static_cast<mode_t>(mode)) != 0) {
        error = errno;
        discard();
        return false;
    }
    return true;
}

bool FileCopy::keepOwner(unsigned owner, unsigned group, int& error)
{
    struct stat own;
    if (::fstat(m_descriptor, &own) != 0) {
        error = errno;
        return false;
    }
    if (own.st_uid == owner && own.st_gid == group)
        return true;
    if (::fchown(m_descriptor, static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool FileCopy::carryOver(int from, unsigned mode, unsigned owner, unsigned group, int& error)
{
    if (!copyExtendedAttributes(from, m_descriptor, error))
        return false;
    // After the owner and the attributes: a change of owner clears the
    // set-id bits, and an access list sets the permission bits (the
    // group's are its mask, as `mode` has them).
    if (::fchmod(m_descriptor, static_cast<mode_t>(mode)) != 0) {
        error = errno;
        return false;
    }
    struct stat own;
    if (::fstat(m_descriptor, &own) != 0) {
        error = errno;
        return false;
    }
    if ((own.st_mode & 07777) != mode || own.st_uid != owner || own.st_gid != group) {
        error = EPERM;  // the system dropped a set-id bit: the file would lose it
        return false;
    }
    return true;
}

bool FileCopy::giveName(const std::string& name, int& error)
{
    const std::string self = "/proc/self/fd/" + std::to_string(m_descriptor);
    if (::linkat(AT_FDCWD, self.c_str(), m_directory, name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        error = errno;
        return false;
    }
    m_name = name;
    return true;
}

bool FileCopy::write(const void* data, std::size_t size, int& error)
{
    return writeAll(m_descriptor, static_cast<const char*>(data), size, nullptr, error);
}

bool FileCopy::copyFrom(int from, std::uint64_t offset, std::uint64_t length, int& error)
{
    return copyBytes(from, offset, length, m_descriptor, nullptr, error);
}

bool FileCopy::writeOut(int& error)
{
    if (::fdatasync(m_descriptor) != 0) {
        error = errno;
        return false;
    }
    observe("data", m_target);
    return true;
}

bool FileCopy::replace(const EntryName& target, int& error)
{
    // The copy gets its name just before the rename. The name is the
    // locked file's own, the same for every writer of it: one found there
    // was left by a writer killed between the two calls, and goes.
    const std::string& name = m_copyName;
    if (m_name.empty() && name.empty()) {
        error = EINVAL;  // a missing file's copy: createAt puts it in place
        return false;
    }
    for (int round = 0; m_name.empty(); ++round) {
        if (giveName(name, error))
            break;
        if (error != EEXIST || round >= renameRounds)
            return false;
        struct stat left;
        if (::fstatat(m_directory, name.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(left.st_mode))
            return false;
        ::unlinkat(m_directory, name.c_str(), 0);
    }
    if (::renameat(m_directory, m_name.c_str(), target.directory(), target.name().c_str()) != 0) {
        error = errno;
        return false;
    }
    observe("rename", m_target);
    m_name.clear();
    discard();
    return true;
}

bool FileCopy::createAt(const EntryName& target, bool& existed, int& error)
{
    existed = false;
    // A link never replaces an existing name: a file another writer created
    // meanwhile is not overwritten.
    const bool linked = m_name.empty() ? giveName(target.name(), error)
                                       : (::linkat(m_directory, m_name.c_str(), target.directory(),
                                                   target.name().c_str(), 0) == 0 ||
                                          (error = errno, false));
    if (!linked) {
        existed = error == EEXIST;
        return false;
    }
    if (m_name != target.name())
        ::unlinkat(m_directory, m_name.c_str(), 0);
    observe("rename", m_target);
    m_name.clear();
    discard();
    return true;
}

void FileCopy::discard()
{
    if (!m_name.empty())
        ::unlinkat(m_directory, m_name.c_str(), 0);
    m_name.clear();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

std::string copyNameFor(std::uint64_t device, std::uint64_t inode)
{
    return ".sm-" + hexadecimal(device) + "-" + hexadecimal(inode);
}

void startWritingOut(int descriptor)
{
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool syncDirectoryOf(const std::string& path, int& error)
{
    EntryName entry;
    if (!entry.assign(path, error))
        return false;
    const int fd = ::openat(entry.directory(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    if (!synced)
        error = errno;
    ::close(fd);
    if (synced)
        observe("directory", entry.directoryPath());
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

std::size_t freeDescriptorCount()
{
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 1u << 20;
    DIR* open = ::opendir("/proc/self/fd");
    if (!open)
        return 1u << 20;
    std::size_t used = 0;
    while (const dirent* entry = ::readdir(open))
        used += entry->d_name[0] != '.';
    ::closedir(open);
    used = used > 0 ? used - 1 : 0;  // the directory's own descriptor
    return limit.rlim_cur > used ? static_cast<std::size_t>(limit.rlim_cur - used) : 0;
}

void setRewriteObserver(RewriteObserver newObserver)
{
    observer = newObserver;
}

void observeRewrite(const char* step, const std::string& name)
{
    observe(step, name);
}
