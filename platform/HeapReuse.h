#pragma once
// The C library's heap, set for a run that imports thousands of files one
// after another: the memory one file's import lets go of is kept for the
// next file instead of going back to the system at once and being faulted
// in again (which cost more than a tenth of a large run's time).

// Keeps up to 16 MiB of free memory at the top of the heap, and serves
// blocks below 4 MiB from the heap rather than from mappings of their own.
// False when the C library refused a setting (the heap then keeps its
// defaults for it); nothing else changes.
bool keepHeapForReuse();
