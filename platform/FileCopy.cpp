#include "platform/FileCopy.h"

#include "platform/ByteCopy.h"
#include "platform/EntryName.h"
#include "platform/FileAttributes.h"
#include "platform/RewriteObserver.h"

#include <cerrno>
#include <random>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// Times a copy's name is taken back from a killed writer.
constexpr int renameRounds = 100;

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

// Whether `name` in `directory` is a directory (not followed when a link).
bool isDirectory(int directory, const std::string& name)
{
    struct stat left;
    return ::fstatat(directory, name.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(left.st_mode);
}

// Makes way for a copy whose `name` in `directory` was found taken. A
// directory there is nobody's copy, and the copy takes a name of this
// writer's own instead (as a missing file's copy, `ownNameOnly`, always
// does: it never removes another's). Anything else there is a copy a killed
// writer left under the locked file's copy name (the caller holds that
// file's lock), and goes. False with `error` when it cannot go (a directory
// that lets no entry go, append-only): the copy then fails with the reason
// and the caller appends in place.
bool makeWay(int directory, std::string& name, bool ownNameOnly, int& error)
{
    if (ownNameOnly || isDirectory(directory, name)) {
        name = ownCopyName();
        return true;
    }
    if (::unlinkat(directory, name.c_str(), 0) == 0 || errno == ENOENT)
        return true;
    error = errno;
    return false;
}

}  // namespace

FileCopy::Open::~Open()
{
    if (!name.empty() && directory)
        ::unlinkat(directory->get(), name.c_str(), 0);
}

bool FileCopy::create(const EntryName& target, const std::string& copyName, unsigned mode, int& error)
{
    discard();
    auto open = std::make_unique<Open>();
    open->directory = target.sharedDirectory();
    const int directory = target.directory();
    m_copyName = copyName;
    m_target = target.path();
    // A file without a name while it is written: a process killed meanwhile
    // leaves nothing behind.
    int fd = ::openat(directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    error = fd < 0 ? errno : 0;
    if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
        // File systems without it: the copy has its name from the start.
        std::string name = copyName.empty() ? ownCopyName() : copyName;
        for (int round = 0; round < renameRounds; ++round) {
            fd = ::openat(directory, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
            error = fd < 0 ? errno : 0;
            if (error != EEXIST || !makeWay(directory, name, copyName.empty(), error))
                break;
        }
        if (fd >= 0)
            open->name = name;
    }
    if (fd < 0)
        return false;
    open->file.reset(fd);
    m_open = std::move(open);
    if (::fchmod(fd, static_cast<mode_t>(mode)) != 0) {
        error = errno;
        discard();
        return false;
    }
    return true;
}

bool FileCopy::keepOwner(unsigned owner, unsigned group, int& error)
{
    struct stat own;
    if (::fstat(descriptor(), &own) != 0) {
        error = errno;
        return false;
    }
    if (own.st_uid == owner && own.st_gid == group)
        return true;
    if (::fchown(descriptor(), static_cast<uid_t>(owner), static_cast<gid_t>(group)) != 0) {
        error = errno;
        return false;
    }
    return true;
}

bool FileCopy::carryOver(int from, unsigned mode, unsigned owner, unsigned group, int& error)
{
    if (!copyExtendedAttributes(from, descriptor(), error))
        return false;
    // After the owner and the attributes: a change of owner clears the
    // set-id bits, and an access list sets the permission bits (the
    // group's are its mask, as `mode` has them).
    if (::fchmod(descriptor(), static_cast<mode_t>(mode)) != 0) {
        error = errno;
        return false;
    }
    struct stat own;
    if (::fstat(descriptor(), &own) != 0) {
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
    const std::string self = "/proc/self/fd/" + std::to_string(descriptor());
    if (::linkat(AT_FDCWD, self.c_str(), directory(), name.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        error = errno;
        return false;
    }
    m_open->name = name;
    return true;
}

bool FileCopy::write(const void* data, std::size_t size, int& error)
{
    return writeAll(descriptor(), static_cast<const char*>(data), size, nullptr, error);
}

bool FileCopy::copyFrom(int from, std::uint64_t offset, std::uint64_t length, int& error)
{
    return copyBytes(from, offset, length, descriptor(), nullptr, error);
}

bool FileCopy::replace(const EntryName& target, int& error)
{
    if (!m_open) {
        error = EBADF;  // discarded, or never created
        return false;
    }
    // The copy gets its name just before the rename. The name is the
    // locked file's own, the same for every writer of it: one found there
    // was left by a writer killed between the two calls, and goes.
    std::string& current = m_open->name;
    if (current.empty() && m_copyName.empty()) {
        error = EINVAL;  // a missing file's copy: createAt puts it in place
        return false;
    }
    std::string name = m_copyName;
    for (int round = 0; current.empty(); ++round) {
        if (giveName(name, error))
            break;
        // A copy left there that cannot be removed would refuse the rename
        // over the file too.
        if (error != EEXIST || round >= renameRounds || !makeWay(directory(), name, false, error))
            return false;
    }
    if (::renameat(directory(), current.c_str(), target.directory(), target.name().c_str()) != 0) {
        error = errno;
        return false;
    }
    observeRewrite("rename", m_target);
    current.clear();
    discard();
    return true;
}

bool FileCopy::createAt(const EntryName& target, bool& existed, int& error)
{
    existed = false;
    if (!m_open) {
        error = EBADF;  // discarded, or never created
        return false;
    }
    // A link never replaces an existing name: a file another writer created
    // meanwhile is not overwritten.
    std::string& current = m_open->name;
    const bool linked = current.empty() ? giveName(target.name(), error)
                                        : (::linkat(directory(), current.c_str(), target.directory(),
                                                    target.name().c_str(), 0) == 0 ||
                                           (error = errno, false));
    if (!linked) {
        existed = error == EEXIST;
        return false;
    }
    if (current != target.name())
        ::unlinkat(directory(), current.c_str(), 0);
    observeRewrite("rename", m_target);
    current.clear();
    discard();
    return true;
}

void FileCopy::discard()
{
    m_open.reset();
}

int FileCopy::directory() const
{
    return m_open ? m_open->directory->get() : -1;
}

std::string copyNameFor(std::uint64_t device, std::uint64_t inode)
{
    return ".sm-" + hexadecimal(device) + "-" + hexadecimal(inode);
}
