#pragma once
// Rewriting a file that other processes may rewrite at the same time: an
// exclusive lock (flock) on the file while a complete new copy is written
// next to it, and the copy renamed over the file, so the file is at every
// moment either as it was or the whole new copy, and two writers take turns
// instead of losing each other's changes. Every writer of such a file must
// follow the same protocol: lock, check that the path still names the
// locked file, write the copy, rename, unlock.

#include <cstddef>
#include <cstdint>
#include <string>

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

    // Opens `path` without blocking and takes an exclusive lock on it,
    // waiting for it when `wait` (otherwise `busy` when another holder has
    // it). Once locked, the path must still name the locked file: another
    // writer may have renamed a new copy over it meanwhile, and then the
    // file the path names now is opened and locked instead. `missing` when
    // the path names nothing; `failed` with `error` set when it cannot be
    // opened or locked, or is no regular file (notRegularFileError).
    Outcome lock(const std::string& path, bool wait, int& error);
    // Unlocks and closes.
    void release();

    int descriptor() const { return m_descriptor; }
    // Size, permission bits and device of the locked file.
    std::uint64_t size() const { return m_size; }
    unsigned mode() const { return m_mode; }

private:
    int m_descriptor = -1;
    std::uint64_t m_size = 0;
    unsigned m_mode = 0;
};

// A new copy of a file, written in the target's directory and then put in
// the target's place at once. While it is written it has no name (O_TMPFILE;
// on file systems without it, the name "<target>.sedimark-XXXXXX"); it is
// named so just before the rename.
class FileCopy {
public:
    FileCopy() = default;
    // Removes the temporary file unless it was put in place.
    ~FileCopy() { discard(); }
    FileCopy(const FileCopy&) = delete;
    FileCopy& operator=(const FileCopy&) = delete;
    FileCopy(FileCopy&& other) noexcept;
    FileCopy& operator=(FileCopy&& other) noexcept;

    // Creates the temporary file (exclusively) with the permission bits
    // `mode`. False with `error` set when it cannot be created.
    bool create(const std::string& target, unsigned mode, int& error);
    // Appends bytes; false with `error` (ENOSPC, EFBIG...) when the file does
    // not take them all.
    bool write(const void* data, std::size_t size, int& error);
    // Appends `length` bytes of the file open on `from`, from `offset` on;
    // EIO when that file ends first.
    bool copyFrom(int from, std::uint64_t offset, std::uint64_t length, int& error);
    // Renames the copy over `target`; false with `error` on failure.
    bool replace(const std::string& target, int& error);
    // Puts the copy at `target`, which must not exist: false with `existed`
    // set when it does (the copy stays, to be discarded or replaced).
    bool createAt(const std::string& target, bool& existed, int& error);
    // Removes the temporary file (when it is still there) and closes it.
    void discard();

    int descriptor() const { return m_descriptor; }
    const std::string& path() const { return m_path; }

private:
    // Creates "<target>.sedimark-XXXXXX" exclusively; its descriptor, or -1.
    static int createNamed(const std::string& target, std::string& name, int& error);
    // Links the nameless copy to `name`.
    bool giveName(const std::string& name, int& error);

    int m_descriptor = -1;
    std::string m_path;  // the copy's name; empty while it has none
};

// Starts writing the data of the file open on `descriptor` to the disk,
// without waiting (sync_file_range); nothing when the system cannot.
void startWritingOut(int descriptor);
// Waits until the data of the file open on `descriptor` is on the disk
// (sync_file_range, waiting; the file system's journal orders the data
// before a later rename of the file). False with `error` on failure.
bool waitWrittenOut(int descriptor, int& error);
// Writes the directory entries of the directory that holds `path` to the
// disk (fsync of the directory); false with `error` on failure.
bool syncDirectoryOf(const std::string& path, int& error);
// True for the errors of a process (or system) out of file descriptors.
bool outOfDescriptors(int error);
// The permission bits of a newly created file: 0666 less the umask. It sets
// the umask for a moment to read it: not while other threads create files.
unsigned newFileMode();
