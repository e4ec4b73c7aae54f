#pragma once
// Temporary files of the Linux layer, created exclusively in a given
// directory with mode 0600, so no other process can slip a file or a
// symbolic link in under the name. A file that is only ever used through its
// descriptor gets no name at all: nothing of it is left in the directory
// however the process ends, kill -9 included.

#include <cstdio>
#include <string>

// Creates a new empty file named `prefix` + a unique suffix in `directory`
// ("" or "." means the working directory) with mkstemp and puts its path in
// `path`; the file is closed again and left for the caller. False (and
// `path` empty) when no file can be created.
bool createTempFile(const std::string& directory, const std::string& prefix, std::string& path);

// Creates a file in `directory` that has no name, open for reading and
// writing in `descriptor` (close-on-exec): the system frees it when the
// last descriptor of it is closed, also when the process is killed. The
// file is made with O_TMPFILE; where the file system cannot do that, with
// mkstemp (name `prefix` + a unique suffix) and removed at once. A prefix
// that ends with the process id lets the first such file of a process
// remove what runs killed in that instant left there: empty files of the
// same user whose name holds the id of a process that no longer exists.
// False (and `descriptor` -1) on failure, with `error` the failing call's
// errno.
bool openAnonymousTempFile(const std::string& directory, const std::string& prefix, int& descriptor, int& error);

// A nameless temporary file (as openAnonymousTempFile) open twice: `writer`
// a C stream for writing it, and `descriptor` kept to read it back once it
// is written (openDescriptorFromStart, TextFile.h). False (nothing left
// open, `writer` null, `descriptor` -1) on failure, with `error` set.
bool openAnonymousTempCopy(const std::string& directory, const std::string& prefix, std::FILE*& writer,
                           int& descriptor, int& error);
