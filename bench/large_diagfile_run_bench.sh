#!/usr/bin/env bash
# Large-file benchmark: one source file whose diagnostics file holds
# 2,000,000 small diagnostics (38 bytes each, about 76 MB), as a
# cross-module analysis writes it, taken into a fresh baseline by sedimark.
# Reports sedimark's peak resident memory side by side with the file's size,
# and its wall time, for the plain run and for a run with -updateerr (which
# appends a suppression record per diagnostic to the file).
#
# Targets (the script fails above them): the peak at most 224 MiB, with and
# without -updateerr.
# Usage: bench/large_diagfile_run_bench.sh [diagnostics, default 2000000]
set -euo pipefail
. "$(dirname "$0")/build.sh"
bench_build_targets sedimark small_diagfile_gen
build=$bench_build
count=${1:-2000000}
files=200

sedimark="$build/app/sedimark"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/kvcppbin" "$work/tree/src" "$work/tree/out"
printf '#options\n' >"$work/kvcppbin/kvcpp.cfg"
export KVCPPBIN="$work/kvcppbin"
tree="$work/tree"

printf 'int main(void) { return 0; }\n' >"$tree/src/main.c"
for ((k = 1; k < files; k++)); do printf '/* header %d */\n' "$k" >"$tree/src/h$k.h"; done
printf 'src/main.c\n' >"$tree/files.lst"
"$build/bench/small_diagfile_gen" "$tree/out/main.c.err" "$tree/src" "$count" "$files"
cp "$tree/out/main.c.err" "$work/main.c.err.orig"
bytes=$(wc -c <"$tree/out/main.c.err")

# run [extra option]: a fresh baseline from the original file; prints peak
# RSS in KiB and the wall time in seconds.
run() {
  local status=0
  rm -f "$tree/base.sup"
  cp "$work/main.c.err.orig" "$tree/out/main.c.err"
  (cd "$tree" && /usr/bin/time -v -o time.out "$sedimark" KVCPP -sop src -op out -sf base.sup -list files.lst "$@" \
    >run.out 2>&1) || status=$?
  if [ "$status" -ne 0 ]; then
    echo "sedimark failed with status $status:" >&2
    tail -20 "$tree/run.out" >&2
    exit 1
  fi
  awk '/Maximum resident set size \(kbytes\):/ { kb = $NF }
       /Elapsed \(wall clock\) time/ { n = split($NF, part, ":"); s = 0
                                        for (i = 1; i <= n; i++) s = s * 60 + part[i] }
       END { printf "%d %.2f\n", kb, s }' "$tree/time.out"
}

plain=$(run)
read -r plain_kb plain_s <<<"$plain"
rows=$(sqlite3 "$tree/base.sup" "SELECT count(*) FROM DT_Suppression;")
update=$(run -updateerr)
read -r update_kb update_s <<<"$update"

awk -v count="$count" -v bytes="$bytes" -v rows="$rows" -v plain="$plain_kb" -v update="$update_kb" \
    -v plain_s="$plain_s" -v update_s="$update_s" 'BEGIN {
  printf "one diagnostics file: %d diagnostics, %.1f MiB (%d rows stored)\n", count, bytes / 1048576, rows
  printf "  sedimark peak memory              %7.1f MiB (%.2f x the file, target 224 MiB), %.2f s\n", plain / 1024, plain * 1024 / bytes, plain_s
  printf "  sedimark -updateerr peak memory   %7.1f MiB (%.2f x the file, target 224 MiB), %.2f s\n", update / 1024, update * 1024 / bytes, update_s
  failed = 0
  if (plain > 224 * 1024) { print "FAIL: peak memory above 224 MiB"; failed = 1 }
  if (update > 224 * 1024) { print "FAIL: -updateerr peak memory above 224 MiB"; failed = 1 }
  exit failed
}'
