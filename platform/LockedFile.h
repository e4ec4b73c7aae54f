#pragma once
// Rewriting a file that other processes may rewrite at the same time: an
// exclusive lock (flock) on the file while a complete new copy is written
// next to it, and the copy renamed over the file, so the file is at every
// moment either as it was or the whole new copy, and two writers take turns
// instead of losing each other's changes. Every writer of such a file must
// follow the same protocol: lock, check that the path still names the
// locked file, write the copy, wait until its data is on the disk (so that
// a power loss never leaves a renamed copy without its bytes), rename,
// unlock.
//
// The user's layout is kept: a symbolic link is followed to the file it
// names, which is rewritten in its own directory; a file with several names
// is appended to in place (a rename would split it). Each file's directory
// is held open from before the lock to the rename, and every step names the
// file relative to it: a directory renamed meanwhile takes the file's new
// copy with it, and no other file is touched. Paths of any length work: a
// directory too long for one system call is opened step by step.
//
// The pieces: EntryName.h (the path walk), this file (the lock),
// FileCopy.h (the new copy and its rename), SyncGroup.h (the copies' data
// on the disk), DiskSync.h (writing out early, the directories),
// RewriteObserver.h (the steps, for tests).

#include "platform/Descriptor.h"
#include "platform/EntryName.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class LockWait;

// An exclusive lock on the regular file a path names, held while the object
// lives (or until release).
class LockedFile {
public:
    enum Outcome { locked, missing, busy, failed };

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

    int descriptor() const { return m_descriptor.get(); }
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
    // back to its size when locked, and false with `error`; a file whose
    // size is no longer that (another writer appended without the lock) is
    // not written at all: false with fileChangedError.
    bool appendInPlace(int from, const std::vector<std::pair<std::uint64_t, std::uint64_t>>& parts, int& error);

private:
    enum class Attempt { locked, missing, busy, failed, link, replaced };
    Attempt lockOnce(LockWait& wait, int& error);

    Descriptor m_descriptor;  // closing it drops the lock
    EntryName m_entry;
    std::uint64_t m_size = 0;
    unsigned m_mode = 0;
    unsigned m_owner = 0;
    unsigned m_group = 0;
    std::uint64_t m_links = 0;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
};
