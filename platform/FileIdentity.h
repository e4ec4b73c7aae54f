#pragma once
// The identity of an existing file (device and inode), so that two paths
// that reach one file, through other spellings or symbolic links, can be
// recognised as the same file.

#include <cstdint>
#include <string>

struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileId& a, const FileId& b)
    {
        return a.device == b.device && a.inode == b.inode;
    }
    friend bool operator!=(const FileId& a, const FileId& b) { return !(a == b); }
};

// Fills `id` for the file the path names (after following symbolic links);
// false when the path names nothing that can be examined.
bool fileIdOf(const std::string& path, FileId& id);
