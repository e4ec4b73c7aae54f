#!/usr/bin/env bash
# Child-start benchmark: what starting one identifier command costs the run
# itself (its own processor time and page faults, not the tool's, measured
# by perf stat without the children). An analysis of COUNT source files
# (default 2,000, one diagnostic each) is taken into a fresh baseline with a
# fixed tag (no child) and with an identifier command that runs a tiny
# script once per file; the floor is xargs starting the same script once per
# file (a small program starting programs). The cost of one child is the
# difference of the two runs over the number of files.
#
# Target (the script fails above it): one child costs sedimark at most
# 2 x what one start costs xargs, plus 0.1 ms; and at most 10 page faults.
# Each figure is the median of ROUNDS rounds (default 5), page cache warm.
# Usage: bench/child_start_bench.sh [source files, default 2000]
set -euo pipefail
. "$(dirname "$0")/build.sh"
bench_build_targets sedimark errgen
build=$bench_build
count=${1:-2000}
rounds=${ROUNDS:-5}

# SEDIMARK may name another build of the program, to set two side by side.
sedimark="${SEDIMARK:-$build/app/sedimark}"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/kvcppbin" "$work/tree"
printf '#options\n' >"$work/kvcppbin/kvcpp.cfg"
export KVCPPBIN="$work/kvcppbin"
tree="$work/tree"
mkdir -p "$tree/src" "$tree/out"
for ((i = 0; i < count; i++)); do
  source="$tree/src/f$i.c"
  printf 'int f%d;\n' "$i" >"$source"
  printf 'source %s\n%s:1:1:100\n' "$source" "$source"
  echo "$source" >>"$tree/files.lst"
  echo "$source" >>"$tree/reported.lst"
done | "$build/tools/errgen" -o "$tree/out" - >/dev/null
printf '#!/bin/sh\necho v1\n' >"$work/ident.sh"
chmod +x "$work/ident.sh"
reported=$(wc -l <"$tree/reported.lst")

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }

# own <command...>: "<processor microseconds> <page faults>" of the command
# alone, without its children.
own() {
  perf stat --no-inherit -x, -e task-clock,page-faults -o "$work/perf.out" "$@" >/dev/null 2>&1
  awk -F, '$3 == "task-clock" { us = $1 * 1000 } $3 == "page-faults" { faults = $1 }
           END { printf "%d %d\n", us, faults }' "$work/perf.out"
}

# run <ident option value>: a first baseline.
run() {
  rm -f "$tree/base.sup"
  (cd "$tree" && own "$sedimark" KVCPP -op out -sf base.sup -ident "$1" -list files.lst)
}

floor() {
  (cd "$tree" && own xargs -n 1 -a reported.lst "$work/ident.sh")
}

find "$tree/src" "$tree/out" -type f -exec cat {} + >/dev/null
tags=() commands=() floors=() tag_faults=() command_faults=()
for ((i = 0; i < rounds; i++)); do
  read -r us faults < <(run ::fixed)
  tags+=("$us") tag_faults+=("$faults")
  read -r us faults < <(run "$work/ident.sh")
  commands+=("$us") command_faults+=("$faults")
  read -r us faults < <(floor)
  floors+=("$us")
done
tag_us=$(median "${tags[@]}")
command_us=$(median "${commands[@]}")
floor_us=$(median "${floors[@]}")
per_child_us=$(( (command_us - tag_us) / reported ))
per_child_faults=$(( ($(median "${command_faults[@]}") - $(median "${tag_faults[@]}")) / reported ))
per_start_us=$(( floor_us / reported ))
printf 'files: %d\n' "$reported"
printf 'sedimark, fixed tag:          %8d ms of processor time\n' $((tag_us / 1000))
printf 'sedimark, identifier command: %8d ms\n' $((command_us / 1000))
printf 'floor (xargs starting them):  %8d ms\n' $((floor_us / 1000))
printf 'one child costs sedimark %d us and %d page faults; one start costs xargs %d us\n' \
  "$per_child_us" "$per_child_faults" "$per_start_us"
limit_us=$(( per_start_us * 2 + 100 ))
if [ "$per_child_us" -gt "$limit_us" ] || [ "$per_child_faults" -gt 10 ]; then
  echo "FAIL: one child costs more than ${limit_us} us or 10 page faults" >&2
  exit 1
fi
