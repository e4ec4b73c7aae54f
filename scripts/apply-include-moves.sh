#!/usr/bin/env bash
# Rewrites #include "old/path.h" to #include "new/path.h" in every source
# file of the tree, for each line "old new" of scripts/include-moves.txt, and
# renames the identifiers of scripts/identifier-renames.txt (whole words).
# Safe to run more than once. Calls whose signature changed are not
# rewritten: the compiler names them.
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
git ls-files -z --cached --others --exclude-standard -- '*.h' '*.hpp' '*.cpp' '*.cc' '*.def' '*.inc' \
  | xargs -0 -r sed -i -f "$script"
