#pragma once
// What a failed file operation of this layer reports as its cause: an errno
// value (positive), or one of the layer's own causes below, which have no
// errno of their own. They are negative, so they never equal an errno
// value, and they go wherever an errno value goes (`int& error`);
// fileErrorText names any of them. (The layer's convention for failures
// is in platform/README.md.)

#include <string>

// Something other than a regular file where a regular file is read or
// rewritten (a directory, a FIFO, a device, a socket).
constexpr int notRegularFileError = -1;
// A file whose lock another process held longer than the wait allowed.
constexpr int lockTimeoutError = -2;
// A file that changed under the reader in a way that makes its contents
// unusable (emptied, shortened while copied, replaced again and again).
constexpr int fileChangedError = -3;

// A short English text for `error`: "not a regular file", "still locked by
// another process", "changed while it was being written back", or the C
// library's text for an errno value.
std::string fileErrorText(int error);
