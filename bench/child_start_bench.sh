#!/usr/bin/env bash
# Child-start benchmark: what starting one identifier command costs a run.
# An analysis of COUNT source files (default 2,000, with their headers) is
# taken into a fresh baseline three ways: with a fixed tag (no child), with
# an identifier command that runs a tiny script once per reported file, and,
# as the floor, the same script started once per reported file by xargs (a
# small program starting programs). The cost of one child in sedimark is the
# difference of the first two runs over the number of reported files, set
# beside the floor's cost per start.
#
# Target (the script fails above it): one child costs sedimark at most
# 1.5 x what it costs xargs, plus 0.5 ms.
# Each time is the median of ROUNDS rounds (default 5), page cache warm.
# Usage: bench/child_start_bench.sh [source files, default 2000]
set -euo pipefail
. "$(dirname "$0")/build.sh"
bench_build_targets sedimark baseline_tree_gen
build=$bench_build
count=${1:-2000}
rounds=${ROUNDS:-5}

sedimark="${SEDIMARK:-$build/app/sedimark}"
gen="$build/bench/baseline_tree_gen"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/kvcppbin" "$work/tree"
printf '#options\n' >"$work/kvcppbin/kvcpp.cfg"
export KVCPPBIN="$work/kvcppbin"
tree="$work/tree"
"$gen" "$tree" "$count" >/dev/null
printf '#!/bin/sh\necho v1\n' >"$work/ident.sh"
chmod +x "$work/ident.sh"
reported=$(wc -l <"$tree/reported.lst")

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }

# run <ident option value>: nanoseconds of a first baseline.
run() {
  local t0 t1
  rm -f "$tree/base.sup"
  t0=$(now)
  (cd "$tree" && "$sedimark" KVCPP -op out -sf base.sup -ident "$1" -list files.lst >/dev/null 2>&1)
  t1=$(now)
  echo $((t1 - t0))
}

floor() {
  local t0 t1
  t0=$(now)
  (cd "$tree" && xargs -n 1 "$work/ident.sh" <reported.lst >/dev/null)
  t1=$(now)
  echo $((t1 - t0))
}

find "$tree/src" "$tree/out" -type f -exec cat {} + >/dev/null
tags=() commands=() floors=()
for ((i = 0; i < rounds; i++)); do
  tags+=("$(run ::fixed)")
  commands+=("$(run "$work/ident.sh")")
  floors+=("$(floor)")
done
tag_ns=$(median "${tags[@]}")
command_ns=$(median "${commands[@]}")
floor_ns=$(median "${floors[@]}")
per_child_us=$(( (command_ns - tag_ns) / reported / 1000 ))
per_start_us=$(( floor_ns / reported / 1000 ))
printf 'reported files: %d\n' "$reported"
printf 'sedimark, fixed tag:          %8d ms\n' $((tag_ns / 1000000))
printf 'sedimark, identifier command: %8d ms\n' $((command_ns / 1000000))
printf 'floor (xargs starts):         %8d ms\n' $((floor_ns / 1000000))
printf 'one child in sedimark: %d us; one start by xargs: %d us\n' "$per_child_us" "$per_start_us"
limit_us=$(( per_start_us * 3 / 2 + 500 ))
if [ "$per_child_us" -gt "$limit_us" ]; then
  echo "FAIL: one child costs more than ${limit_us} us" >&2
  exit 1
fi
