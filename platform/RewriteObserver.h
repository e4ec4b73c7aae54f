#pragma once
// A hook for tests that watch a rewrite's steps reach the disk.

#include <string>

// For tests: `observer` is called with "locked" once a file is locked,
// "data" once a copy's data is on the disk, "rename" once a copy was
// renamed or linked into place, "append" once an in-place append is on the
// disk and "directory" once a directory was synced, each with the path of
// the file (of the directory) concerned.
// Null: no observer. Set it before any thread rewrites.
using RewriteObserver = void (*)(const char* step, const std::string& name);
void setRewriteObserver(RewriteObserver observer);

// Tells the observer, if one is set, that `step` is done for `name`.
void observeRewrite(const char* step, const std::string& name);
