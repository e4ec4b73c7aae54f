#pragma once
// Rewriting a file that other processes may rewrite at the same time: an
// exclusive lock (flock) on the file while a complete new copy is written
// next to it, and the copy renamed over the file, so the file is at every
// moment either as it was or the whole new copy, and two writers take turns
// instead of losing each other's changes. Every writer of such a file must
// follow the same protocol: lock, check that the path still names the
// locked file, write the copy, rename, unlock.
//
// The user's layout is kept: a symbolic link is followed to the file it
// names, which is rewritten in its own directory; a file with several names
// is appended to in place (a rename would split it). Each file's directory
// is held open from before the lock to the rename, and every step names the
// file relative to it: a directory renamed meanwhile takes the file's new
// copy with it, and no other file is touched. Paths of any length work: a
// directory too long for one system call is opened step by step.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class LockWait;

// A directory entry named by a path of any length: its directory, held
// open, and the entry's name (one component) relative to it.
class EntryName {
public:
    EntryName() = default;
    ~EntryName() { close(); }
    EntryName(const EntryName&) = delete;
    EntryName& operator=(const EntryName&) = delete;
    EntryName(EntryName&& other) noexcept;
    EntryName& operator=(EntryName&& other) noexcept;

    // Names `path`: opens its directory (O_PATH; a directory too long for
    // one call piece by piece). False with `error` when it cannot.
    bool assign(const std::string& path, int& error);
    // Names the target of the symbolic link that `from` names: `target`
    // (the link's text), relative to the directory of `from` unless it is
    // absolute. False with `error` when its directory cannot be opened.
    bool assignLinkTarget(const EntryName& from, const std::string& target, int& error);
    void close();

    // The directory for the *at() calls, and the entry's name for them.
    int directory() const { return m_directory; }
    const std::string& name() const { return m_name; }
    // The path as given (or the link's target joined to the link's
    // directory), for messages; its directory part.
    const std::string& path() const { return m_path; }
    std::string directoryPath() const;

private:
    bool open(int base, const std::string& path, int& error);

    int m_directory = -1;
    std::string m_path;
    std::string m_name;
};

// An exclusive lock on the regular file a path names, held while the object
// lives (or until release).
class LockedFile {
public:
    enum Outcome { locked, missing, busy, failed };

    LockedFile() = default;
    ~LockedFile() { release(); }
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;
    LockedFile(LockedFile&& other) noexcept;
    LockedFile& operator=(LockedFile&& other) noexcept;

    // Follows `path` through symbolic links (at most 40) to the file it
    // names, opens that file for reading and writing without blocking and
    // takes an exclusive lock on it, trying as long as `wait` allows
    // (`busy` when it is held and `wait` waits not at all). Once
    // locked, the name must still be that of the locked file: another
    // writer may have renamed a new copy over it meanwhile, and then the
    // file the name gives now is locked instead (a bounded number of times).
    // `missing` when the path names nothing (entry() then names where the
    // file would be); `failed` with `error` set otherwise: ENOENT for a
    // symbolic link to nothing, EACCES for a file the user may not write or
    // whose mode gives nobody write permission, notRegularFileError for
    // anything but a regular file, lockTimeoutError when the lock was held
    // by another for the whole wait, fileChangedError when the name kept
    // changing, the call's errno otherwise.
    Outcome lock(const std::string& path, LockWait& wait, int& error);
    // As above, with a wait of its own of up to `waitMilliseconds`.
    Outcome lock(const std::string& path, int waitMilliseconds, int& error);
    // Unlocks and closes.
    void release();

    int descriptor() const { return m_descriptor; }
    // The locked file's name (after its links), or the missing file's.
    const EntryName& entry() const { return m_entry; }
    // Size, permission bits, owner, group and number of names of the
    // locked file, as it was when locked.
    std::uint64_t size() const { return m_size; }
    unsigned mode() const { return m_mode; }
    unsigned owner() const { return m_owner; }
    unsigned group() const { return m_group; }
    std::uint64_t linkCount() const { return m_links; }
    // The name its new copy has beside it (copyNameFor its device and inode).
    std::string copyName() const;

    // Appends, in place, `length` bytes at `offset` of the file open on
    // `from` for each (offset, length) of `parts`, then waits until they
    // are on the disk. Whole or not at all: on any failure the file is cut
    // back to its size when locked, and false with `error`.
    bool appendInPlace(int from, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& parts, int& error);

private:
    enum class Attempt { locked, missing, busy, failed, link, replaced };
    Attempt lockOnce(LockWait& wait, int& error);

    int m_descriptor = -1;
    EntryName m_entry;
    std::uint64_t m_size = 0;
    unsigned m_mode = 0;
    unsigned m_owner = 0;
    unsigned m_group = 0;
    std::uint64_t m_links = 0;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};

// A new copy of a file, written in the target's directory and then put in
// the target's place at once. While it is written it has no name
// (O_TMPFILE); just before the rename it is given the copy name of the
// locked target (LockedFile::copyName), which no other file's copy can
// have. On file systems without O_TMPFILE it has that name from the start;
// a copy of a missing file then has a name of its writer's own.
class FileCopy {
public:
    FileCopy() = default;
    // Removes the temporary file unless it was put in place.
    ~FileCopy() { discard(); }
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;
    FileCopy(FileCopy&& other) noexcept;
    FileCopy& operator=(FileCopy&& other) noexcept;

    // Creates the temporary file in the directory of `target` with the
    // permission bits `mode`; `copyName` is the locked target's copy name,
    // empty for a missing target. False with `error` set when it cannot be
    // created. The target must stay open (its directory is used until the
    // copy is placed or discarded).
    bool create(const EntryName& target, const std::string& copyName, unsigned mode, int& error);
    // Gives the copy the owner and group; false with `error` (EPERM) when
    // the system refuses. Nothing is changed when they are the copy's.
    bool keepOwner(unsigned owner, unsigned group, int& error);
    // Once the bytes are written (a write drops set-id bits and file
    // capabilities): gives the copy the extended attributes of the file
    // open on `from` (its access list and security label among them) and
    // the permission bits `mode`, set-id bits included, and checks that
    // the copy now has `mode`, `owner` and `group`. False with `error`
    // when any of it is refused (EPERM where the check fails).
    bool carryOver(int from, unsigned mode, unsigned owner, unsigned group, int& error);
    // Appends bytes; false with `error` (ENOSPC, EFBIG...) when the file does
    // not take them all.
    bool write(const void* data, std::size_t size, int& error);
    // Appends `length` bytes of the file open on `from`, from `offset` on;
    // fileChangedError when that file ends first.
    bool copyFrom(int from, std::uint64_t offset, std::uint64_t length, int& error);
    // Renames the copy over the target; false with `error` on failure. A
    // copy that a killed writer left under the copy's name is removed
    // first (the name is the locked file's own, and the caller holds its
    // lock, so no live writer uses it).
    bool replace(const EntryName& target, int& error);
    // Puts the copy at the target, which must not exist: false with
    // `existed` set when it does (the copy stays, to be discarded or
    // replaced).
    bool createAt(const EntryName& target, bool& existed, int& error);
    // Removes the temporary file (when it is still there) and closes it.
    void discard();
    // Waits until the copy's data, and what is needed to read it back, is
    // on the disk (fdatasync): done before it is put in place, so that a
    // power loss never leaves a renamed copy without its bytes. False with
    // `error` on failure.
    bool writeOut(int& error);

    int descriptor() const { return m_descriptor; }

private:
    // Links the nameless copy to `name` in the target's directory.
    bool giveName(const std::string& name, int& error);

    int m_descriptor = -1;
    int m_directory = -1;  // the target's directory (not owned)
    std::string m_name;    // the copy's name; empty while it has none
    std::string m_copyName;  // the name it takes before the rename
    std::string m_target;  // the target's path, for the observer
};

// The name of the copy of the file with `device` and `inode` while it is
// renamed into place: ".sm-", the device and "-" and the inode in
// hexadecimal. Short, so that any name the system accepts can be
// rewritten; no two files that exist at one time share it (a copy lies in
// its file's directory, on its file's device); and the same for each writer
// of one file, so that one that holds the file's lock can remove a copy a
// killed writer left.
std::string copyNameFor(std::uint64_t device, std::uint64_t inode);

// Starts writing the data of the file open on `descriptor` to the disk,
// without waiting (sync_file_range); nothing when the system cannot.
void startWritingOut(int descriptor);
// Writes the directory entries of the directory that holds `path` to the
// disk (fsync of the directory); false with `error` on failure.
bool syncDirectoryOf(const std::string& path, int& error);
// True for the errors of a process (or system) out of file descriptors.
bool outOfDescriptors(int error);
// The permission bits of a newly created file: 0666 less the umask. It sets
// the umask for a moment to read it: not while other threads create files.
unsigned newFileMode();
// How many more file descriptors the process may open now (its limit less
// those open); a large number when the limit cannot be read.
std::size_t freeDescriptorCount();

// For tests: `observer` is called with "locked" once a file is locked,
// "data" once a copy's data is on the disk, "rename" once a copy was
// renamed or linked into place, "append" once an in-place append is on the
// disk and "directory" once a directory was synced, each with the path of
// the file (of the directory) concerned.
// Null: no observer. Set it before any thread rewrites.
using RewriteObserver = void (*)(const char* step, const std::string& name);
void setRewriteObserver(RewriteObserver observer);
// Tells the observer, if one is set, that `step` is done for `name` (for
// steps taken outside this file, such as a group of copies synced together).
void observeRewrite(const char* step, const std::string& name);
