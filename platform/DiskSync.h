#pragma once
// Getting what a rewrite wrote onto the disk.

#include <string>

// Starts writing the data of the file open on `descriptor` to the disk,
// without waiting (sync_file_range); nothing when the system cannot.
void startWritingOut(int descriptor);
// Writes the directory entries of the directory that holds `path` to the
// disk (fsync of the directory); false with `error` on failure.
bool syncDirectoryOf(const std::string& path, int& error);
