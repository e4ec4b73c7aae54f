#pragma once
// platform/ holds every call into the operating system; the layers above
// use only these headers. One convention for the whole folder:
// - Names say what the operation does (pathExists, createTempFile, setEnv),
//   without a layer prefix; the folder is the prefix.
// - An operation that can fail returns bool (true on success) and hands its
//   result through trailing out-parameters, which are left empty (empty
//   text, null stream, 0) on failure. A question answers with its bool.
// - Where not finding something is an ordinary answer rather than a failure,
//   the operation says what it gives then: getEnv gives null for an unset
//   variable, findInPathList "" when no directory holds the file,
//   readIniString the caller's default; pathCurrentDirectory and
//   canonicalPath never fail.
//
// File-system and process queries of the Linux layer. Paths are taken and
// given with '/' separators and no encoding conversion; no operation limits
// the length of a path.

#include <string>

// The path names something (access with mode F_OK).
bool pathExists(const std::string& path);
// The directory at `path` can be opened for listing (it is closed again).
// False with `error` the failing call's errno otherwise.
bool directoryOpens(const std::string& path, int& error);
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
// The running program's path; false (and `path` empty) when it cannot be read.
bool executablePath(std::string& path);
// The directory of executablePath; false (and `directory` empty) when that fails.
bool executableDir(std::string& directory);
// The value of an environment variable, or null when it is not set.
const char* getEnv(const std::string& name);

// Lexical absolute path: the working directory prefixed when the path is
// relative; ".", ".." and repeated '/' collapsed. No symbolic links are
// resolved and nothing needs to exist. False only when the working
// directory is needed and cannot be read.
bool lexicalFullPath(const std::string& path, std::string& result);
// The long form of a path: Linux has no short names, so the path itself.
std::string longPathName(const std::string& path);
// Sets (or, with a null value, removes) an environment variable; false on failure.
bool setEnv(const std::string& name, const char* value);
// The id of this process.
int processId();
