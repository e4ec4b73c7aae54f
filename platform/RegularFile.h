#pragma once
// Files read as data (diagnostics files, files to identify, configuration
// and argument files): Linux has FIFOs, devices, sockets and directories
// where a regular file is expected. Opening one of those could block for
// ever (a FIFO without a writer) or never reach an end (/dev/zero), so such
// a file is opened without blocking and refused unless the open descriptor
// is a regular file.

#include "platform/Descriptor.h"
#include "platform/FileError.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

struct stat;

// Opens `path` read-only with O_NONBLOCK and O_CLOEXEC and checks with
// fstat that the descriptor is a regular file (O_NONBLOCK is left set: it
// changes nothing for a regular file). True
// with `descriptor` set (the caller closes it with closeDescriptor); false
// with `descriptor` -1 and `error` the failing call's errno, or
// notRegularFileError for anything but a regular file (which is closed).
bool openRegularFile(const std::string& path, int& descriptor, int& error);

// Whether the file open on `fd` is a regular file: true with `info` its
// fstat; false with `error` the errno of fstat, or notRegularFileError for
// anything but a regular file.
bool statRegularFile(int fd, struct stat& info, int& error);

// As openRegularFile, as a C stream opened for reading in binary mode.
// False (and `stream` null) on failure, with `error` as above.
bool openRegularFileStream(const std::string& path, std::FILE*& stream, int& error);

// Whether openRegularFile succeeds for `path` (the file is closed again);
// when it does not, `error` is set as openRegularFile sets it.
bool regularFileOpens(const std::string& path, int& error);
bool regularFileOpens(const std::string& path);

// The size of the regular file open on `descriptor`; false when it cannot
// be asked.
bool descriptorFileSize(int descriptor, std::uint64_t& size);

// Reads up to `count` bytes at `offset` of the file open on `descriptor`
// (fewer only at its end) and puts the number read in `got`. False with
// `error` set when reading fails.
bool readAt(int descriptor, std::uint64_t offset, void* buffer, std::size_t count, std::size_t& got, int& error);
