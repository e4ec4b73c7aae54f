#pragma once
// Temporary files of the Linux layer: created exclusively with mkstemp in a
// given directory, mode 0600, so no other process can slip a file or a
// symbolic link in under the name.

#include <cstdio>
#include <string>

// Creates a new empty file named `prefix` + a unique suffix in `directory`
// ("" or "." means the working directory) and returns its path; the file is
// closed again and left for the caller. "" when no file can be created.
std::string platformCreateTempFile(const std::string& directory, const std::string& prefix);

// As platformCreateTempFile, but keeps the file open for writing and reading
// ("w+b") and stores its path in `path`. Null (and `path` empty) on failure.
std::FILE* platformOpenTempFile(const std::string& directory, const std::string& prefix, std::string& path);

// Removes a file; false when it could not be removed.
bool platformRemoveFile(const std::string& path);
