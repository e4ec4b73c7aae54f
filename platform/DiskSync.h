#pragma once
// Getting what a rewrite wrote onto the disk.

#include "platform/Descriptor.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class EntryName;

// Starts writing the data of the file open on `descriptor` to the disk,
// without waiting (sync_file_range); nothing when the system cannot.
void startWritingOut(int descriptor);

// The directories that renames wrote into, each held open from its rename
// until it is synced: a directory renamed (or replaced under its name)
// meanwhile is the one synced all the same, never the one its name gives
// later.
class DirectorySync {
public:
    // Keeps the directory `entry` was renamed into (the directory it holds
    // open), unless the same directory is kept already.
    void add(const EntryName& entry);
    // Keeps every directory `other` keeps (each once), and empties it.
    void take(DirectorySync& other);
    // The directories kept.
    std::size_t size() const { return m_kept.size(); }
    // Writes the entries of each directory kept to the disk (fsync of the
    // directory, opened through the descriptor held), in the order of
    // their paths, and lets them go. The path of a file renamed into each
    // directory that failed, with the error.
    std::vector<std::pair<std::string, int>> sync();

private:
    struct Kept {
        std::shared_ptr<const Descriptor> directory;
        std::uint64_t device = 0, inode = 0;
        bool known = false;  // device and inode could be read
        std::string file;    // a file renamed into it, for messages
    };
    void keep(const std::string& path, Kept kept);
    std::multimap<std::string, Kept> m_kept;  // by the directory's path
};
