#pragma once
// A file written through a C++ stream that no child process inherits: its
// descriptor is closed at every exec, so a tool started while the file is
// open neither holds it open nor can write to it.

#include <memory>
#include <ostream>
#include <string>

// Opens `path` for writing, emptied, created when missing (mode 0666 less
// the umask), closed on exec. Null when it cannot be opened.
std::unique_ptr<std::ostream> createOutputStream(const std::string& path);
