#pragma once
// Temporary files of the Linux layer: created exclusively with mkstemp in a
// given directory, mode 0600, so no other process can slip a file or a
// symbolic link in under the name.

#include <cstdio>
#include <string>

// Creates a new empty file named `prefix` + a unique suffix in `directory`
// ("" or "." means the working directory) and puts its path in `path`; the
// file is closed again and left for the caller. False (and `path` empty)
// when no file can be created.
bool createTempFile(const std::string& directory, const std::string& prefix, std::string& path);

// As createTempFile, but keeps the file open for writing and reading
// ("w+b") in `stream`. False (`stream` null, `path` empty) on failure.
bool openNewTempFile(const std::string& directory, const std::string& prefix, std::FILE*& stream, std::string& path);

// Removes a file; false when it could not be removed.
bool deleteFile(const std::string& path);

// Creates a file in `directory` that has no name (created exclusively with
// mkstemp and at once removed), open for reading and writing in
// `descriptor`: the system frees it when the descriptor is closed, also
// when the process is killed. False (and `descriptor` -1) on failure.
bool openAnonymousTempFile(const std::string& directory, const std::string& prefix, int& descriptor);
