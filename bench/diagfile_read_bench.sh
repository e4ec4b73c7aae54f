#!/usr/bin/env bash
# Reader benchmark: generates a realistic diagnostics file of about 200 MiB
# (a million diagnostics), then reads it with the system's reader and with
# md5sum side by side, several rounds, and compares the best times.
# Targets (the script fails above any of them):
#   reading (the objects left to the end of the process)   <= 1.0 x md5sum
#   reading and then letting go of what was read (as a
#   driver does with every file)                           <= 1.3 x md5sum
#   the reader's peak memory                               <= 1.5 x the file
# The ratios to md5sum depend on the processor (how fast it hashes against
# how fast it parses and allocates): the output names it, and a figure is
# compared only with one from the same processor.
# Usage: bench/diagfile_read_bench.sh [diagnostics, default 1000000]
set -euo pipefail
. "$(dirname "$0")/build.sh"
bench_build_targets diagfile_gen diagfile_read_bench
build=$bench_build
count=${1:-1000000}
rounds=5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file="$work/big.c.err"
"$build/bench/diagfile_gen" "$file" "$count"
bytes=$(wc -c <"$file")
cat "$file" >/dev/null  # both readers start from a warm page cache
bench_machine start

now() { date +%s%N; }
best_md5=""
best_reader=""
best_read_only=""
i=0
while [ "$i" -lt "$rounds" ]; do
    t0=$(now)
    md5sum "$file" >/dev/null
    t1=$(now)
    "$build/bench/diagfile_read_bench" "$file" >"$work/reader.out"
    t2=$(now)
    "$build/bench/diagfile_read_bench" --no-release "$file" >"$work/read-only.out"
    t3=$(now)
    md5=$((t1 - t0))
    reader=$((t2 - t1))
    read_only=$((t3 - t2))
    if [ -z "$best_md5" ] || [ "$md5" -lt "$best_md5" ]; then best_md5=$md5; fi
    if [ -z "$best_reader" ] || [ "$reader" -lt "$best_reader" ]; then best_reader=$reader; fi
    if [ -z "$best_read_only" ] || [ "$read_only" -lt "$best_read_only" ]; then best_read_only=$read_only; fi
    cat "$work/reader.out"
    i=$((i + 1))
done

/usr/bin/time -v "$build/bench/diagfile_read_bench" "$file" >"$work/full.out" 2>"$work/time.out"
peak_kb=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$work/time.out")
bench_machine end

awk -v md5="$best_md5" -v reader="$best_reader" -v read_only="$best_read_only" -v bytes="$bytes" -v peak="$peak_kb" 'BEGIN {
    ratio = read_only / md5
    released = reader / md5
    memory = peak * 1024 / bytes
    printf "file: %.1f MiB\n", bytes / 1048576
    printf "md5sum: %.3f s   reading: %.3f s   ratio: %.2f (target 1.00)\n", md5 / 1e9, read_only / 1e9, ratio
    printf "reading and releasing: %.3f s   ratio: %.2f (target 1.30)\n", reader / 1e9, released
    printf "reader peak memory: %.1f MiB (%.2f times the file, target 1.50)\n", peak / 1024, memory
    failed = 0
    if (ratio > 1.0) { print "FAIL: reading above md5sum"; failed = 1 }
    if (released > 1.3) { print "FAIL: reading and releasing above 1.3 x md5sum"; failed = 1 }
    if (memory > 1.5) { print "FAIL: peak memory above 1.5 x the file"; failed = 1 }
    exit failed
}'
