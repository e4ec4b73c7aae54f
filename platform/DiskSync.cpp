/*
 * Collects the directories that renames wrote into and later fsyncs each one. add records an
 * entry's held directory descriptor with its device and inode, keep drops duplicates under the
 * same path, take merges another set, and sync flushes and clears them all, reporting each failure
 * by the path of a file renamed into that directory.
 */
#include "platform/DiskSync.h"

#include "platform/EntryName.h"
#include "platform/RewriteObserver.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

void startWritingOut(int descriptor)
{
    ::sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

void DirectorySync::add(const EntryName& entry)
{
    Kept kept;
    kept.directory = entry.sharedDirectory();
    kept.file = entry.path();
    struct stat info;
    // When no directory is held or fstat fails, the entry stays unknown and matches another only
    // by sharing the same descriptor object.
    if (kept.directory && ::fstat(kept.directory->get(), &info) == 0) {
        kept.device = static_cast<std::uint64_t>(info.st_dev);
        kept.inode = static_cast<std::uint64_t>(info.st_ino);
        kept.known = true;
    }
    keep(entry.directoryPath(), std::move(kept));
}

void DirectorySync::keep(const std::string& path, Kept kept)
{
    // Duplicates are looked for only among entries under the same path, so one directory reached
    // by two paths is kept twice.
    const auto [first, last] = m_kept.equal_range(path);
    for (auto at = first; at != last; ++at)
        if (at->second.directory == kept.directory ||
            (kept.known && at->second.known && at->second.device == kept.device && at->second.inode == kept.inode))
            return;
    m_kept.emplace_hint(last, path, std::move(kept));
}

void DirectorySync::take(DirectorySync& other)
{
    for (auto& [path, kept] : other.m_kept) keep(path, std::move(kept));
    other.m_kept.clear();
}

std::vector<std::pair<std::string, int>> DirectorySync::sync()
{
    std::vector<std::pair<std::string, int>> failed;
    for (const auto& [path, kept] : m_kept) {
        // The held descriptor is O_PATH, which fsync does not take: the
        // directory opened again through it, not through its name.
        const Descriptor directory(
            kept.directory ? ::openat(kept.directory->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1);
        if (!directory.valid() || ::fsync(directory.get()) != 0) {
            failed.emplace_back(kept.file, kept.directory ? errno : EBADF);
            continue;
        }
        observeRewrite("directory", path);
    }
    m_kept.clear();
    return failed;
}
