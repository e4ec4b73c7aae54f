#pragma once
// The process memory limit, which keeps a runaway run from exhausting the
// machine: an allocation beyond it fails like any allocation failure.

#include <cstdint>

// The machine's total physical memory in bytes; false (and 0) when it cannot
// be queried.
bool physicalMemory(std::uint64_t& bytes);

// The limit setProcessMemoryLimit sets: the larger of `percent` % of
// `physical` bytes (64-bit, truncating) and `sizeKB` KB.
std::uint64_t processMemoryLimitFor(unsigned percent, unsigned sizeKB, std::uint64_t physical);

// Limits the process's data memory to processMemoryLimitFor(percent, sizeKB,
// physical memory) bytes (the soft data-segment limit, never above the hard
// one; physical memory 0 when it cannot be queried). A later call changes
// the limit again. False when the limit could not be set (the process then
// runs without it).
bool setProcessMemoryLimit(unsigned percent, unsigned sizeKB);

// The process's own limit on its data (RLIMIT_DATA, as setProcessMemoryLimit
// sets it) in bytes; the largest value when there is none or it cannot be
// read.
std::uint64_t processMemoryLimit();
