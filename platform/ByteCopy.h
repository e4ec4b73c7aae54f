#pragma once
// Writing bytes whole to a file open on a descriptor, and copying a range
// of one file into another: the pieces the rewrite's copy and its in-place
// append share.

#include <cstddef>
#include <cstdint>

// Writes `size` bytes to `descriptor` (at `*at`, which advances, or at its
// position when null), again after a partial write or EINTR. False with
// `error` the failing call's errno (ENOSPC, EFBIG...).
bool writeAll(int descriptor, const char* bytes, std::size_t size, std::uint64_t* at, int& error);

// Copies `length` bytes at `offset` of `from` to `to` (at `*at`, or at its
// position when null). False with `error` the failing call's errno, or
// fileChangedError when `from` ends first.
bool copyBytes(int from, std::uint64_t offset, std::uint64_t length, int to, std::uint64_t* at, int& error);
