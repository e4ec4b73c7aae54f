#pragma once
// The buffer a thread digests files through, one per thread: a fresh one for
// each of thousands of files cost more than reading them, and one on the
// stack would grow the run's own stack, which a small limit on the address
// space refuses with a signal.

#include <cstddef>

// Files are digested in pieces of this size.
constexpr std::size_t kDigestBufferSize = 128 * 1024;

// The calling thread's buffer of kDigestBufferSize bytes, made at its first
// use. Raises std::bad_alloc when there is no memory for it.
unsigned char* digestBuffer();

// Lets go of the calling thread's buffer: a thread that digested files
// calls it before it ends. Never fails.
void releaseDigestBuffer();
