#pragma once
// Size queries and truncation of a file open on a C stream, for the writer
// of the diagnostics file (which cuts a failed append back) and its reader
// (which checks lengths against the bytes that remain).

#include <cstdint>
#include <cstdio>

// The size in bytes of the file open on `stream` (fstat of its descriptor).
// False when it cannot be asked or the file is not a regular file (a pipe).
bool streamFileSize(std::FILE* stream, std::uint64_t& size);

// Cuts the file open on `stream` back to `size` bytes (ftruncate of its
// descriptor). Data still in the stream's own buffer is not touched: the
// caller makes the stream unbuffered or flushes first. False on failure.
bool truncateStream(std::FILE* stream, std::uint64_t size);

// A C stream of its own (`mode` as for fopen) on a duplicate of
// `descriptor`: closing the stream leaves the descriptor open. False (and
// `stream` null, `error` the errno value) on failure.
bool duplicateStream(int descriptor, const char* mode, std::FILE*& stream, int& error);
