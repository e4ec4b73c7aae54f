#!/bin/sh
# Diff tool for a git working copy, used with git-ident.sh:
#   sedimark KVCPP -ident "/path/to/git-ident.sh %BF" \
#                  -sdt "/path/to/git-diff-tool.sh %BT %BF" ...
# Diffs the baselined version of the file (the blob whose id the baseline
# stores as the file's identifier) against the working file, in normal diff
# notation. An unknown blob (pruned by `git gc`, say) prints nothing and
# fails: the file's active rows are not carried over, and sedimark names the
# file on standard error.
blob=$1
file=$2
dir=$(dirname -- "$file")
if ! git -C "$dir" cat-file -e "$blob^{blob}" 2>/dev/null; then
    echo "git-diff-tool.sh: no blob '$blob' for $file" >&2
    exit 2
fi
git -C "$dir" cat-file blob "$blob" | diff - "$file"
status=$?
# diff exits with 1 when it found differences.
[ "$status" -le 1 ] && exit 0
exit "$status"
