#pragma once
// File-system and process queries of the Linux layer. Paths are taken and
// given with '/' separators and no encoding conversion; no operation limits
// the length of a path.

#include <string>

// The path names something (access with mode F_OK).
bool pathExists(const std::string& path);
// The path can be read (access with mode R_OK).
bool pathIsReadable(const std::string& path);
// stat succeeds and the path is a regular file.
bool pathIsRegularFile(const std::string& path);
// stat succeeds and the path is a directory.
bool pathIsDirectory(const std::string& path);
// The working directory; "." when it cannot be read (for example after it
// was removed).
std::string pathCurrentDirectory();
// The absolute form of a path: a directory made absolute, or a file (which
// need not exist) joined to its absolute existing directory; the path
// unchanged when its directory does not exist.
std::string canonicalPath(const std::string& path);
// The first pathJoin(segment, name) over the ';'-separated list that is a
// readable regular file; empty when none is (or the list is empty).
std::string findInPathList(const char* list, const std::string& name);
// The running program's path; empty when it cannot be read.
std::string executablePath();
// The directory of executablePath(); empty when that is empty.
std::string executableDir();
// The value of an environment variable, or null when it is not set.
const char* getEnv(const std::string& name);

// Lexical absolute path: the working directory prefixed when the path is
// relative; ".", ".." and repeated '/' collapsed. No symbolic links are
// resolved and nothing needs to exist. False only when the working
// directory is needed and cannot be read.
bool platformFullPath(const std::string& path, std::string& result);
// The long form of a path: Linux has no short names, so the path itself.
std::string platformLongPathName(const std::string& path);
// Sets (or, with a null value, removes) an environment variable; false on failure.
bool platformSetEnv(const std::string& name, const char* value);
// The id of this process.
int platformProcessId();
