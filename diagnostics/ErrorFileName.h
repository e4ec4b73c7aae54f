#pragma once
// The name of a source file's diagnostics file.

#include <string>

// The diagnostics file of a source file in `directory`: the directory, '/'
// (unless it ends with one; nothing for "", "." and "./"), the source's last
// path component and ".err" (no doubled '.'). "out" and "dir/a.c" give
// "out/a.c.err". Raises what the product-encoding conversion raises.
std::string errorFileNameFor(const std::string& directory, const std::string& sourcePath);
