#!/usr/bin/env bash
# Rewrites #include "old/path.h" to #include "new/path.h" in every source
# file of the tree, for each line "old new" of scripts/include-moves.txt, and
# renames the identifiers of scripts/identifier-renames.txt (whole words).
# A file left with the same header included twice keeps the first (.def
# files, included on purpose several times, are left alone). Safe to run
# more than once. Calls whose signature changed are not rewritten: the
# compiler names them.
set -euo pipefail
cd "$(dirname "$0")/.."
moves=scripts/include-moves.txt
script=$(mktemp)
trap 'rm -f "$script"' EXIT
while read -r old new; do
  [ -n "${old:-}" ] && [ "${old:0:1}" != "#" ] || continue
  printf 's|#include "%s"|#include "%s"|g\n' "${old//./\\.}" "$new" >>"$script"
done <"$moves"
while read -r old new; do
  [ -n "${old:-}" ] && [ "${old:0:1}" != "#" ] || continue
  printf 's/\\b%s\\b/%s/g\n' "$old" "$new" >>"$script"
done <scripts/identifier-renames.txt
files() {
  git ls-files -z --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.def' '*.inc'
}
files | xargs -0 -r sed -i -f "$script"
# Several old headers may now be one: keep the first include of each header.
files | while IFS= read -r -d '' file; do
  if [ "$(grep -c '^#include ".*\.h"' "$file")" != "$(grep '^#include ".*\.h"' "$file" | sort -u | wc -l)" ]; then
    awk '!(/^#include ".*\.h"/ && seen[$0]++)' "$file" >"$script.dedup" && cat "$script.dedup" >"$file"
  fi
done
rm -f "$script.dedup"
