#!/bin/sh
# Identifier command for a git working copy:
#   sedimark KVCPP -ident "/path/to/git-ident.sh %BF" ...
# Prints the git blob id of the file as it is now: for a committed, unmodified
# file that is the id `git rev-parse HEAD:<path>` gives. The blob of a
# modified file is written to the object store, so that git-diff-tool.sh finds
# it later when it is the baselined version (commit before you baseline if you
# keep the baseline long: `git gc` prunes blobs that no commit holds).
# Outside a git repository it fails, and the file has no identifier.
set -e
file=$1
cd "$(dirname -- "$file")"
exec git hash-object -w -- "$(basename -- "$file")"
