#pragma once
// The process memory limit, which keeps a runaway run from exhausting the
// machine: an allocation beyond it fails like any allocation failure.

#include <cstdint>

// The machine's total physical memory in bytes; 0 when it cannot be queried.
std::uint64_t physicalMemory();

// The limit setProcessMemoryLimit sets: the larger of `percent` % of
// `physical` bytes (64-bit, truncating) and `sizeKB` KB.
std::uint64_t processMemoryLimitFor(unsigned percent, unsigned sizeKB, std::uint64_t physical);

// Limits the process's data memory to processMemoryLimitFor(percent, sizeKB,
// physicalMemory()) bytes (the soft data-segment limit, never above the hard
// one). A later call changes the limit again. A failure leaves the process
// without the limit and is not reported.
void setProcessMemoryLimit(unsigned percent, unsigned sizeKB);
