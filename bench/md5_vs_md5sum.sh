#!/usr/bin/env bash
# Times the MD5 digest of a 1 GiB file (or the size given) by md5file_bench (MD5 read through a
# Qt device) against md5sum, side by side, best of 3 runs each. Fails when the
# digests differ or when ours takes more than 1.25 times md5sum's time.
#
# Usage: bench/md5_vs_md5sum.sh [MiB, default 1024]
set -euo pipefail
. "$(dirname "$0")/build.sh"
bench_build_targets md5file_bench
program=$bench_build/bench/md5file_bench
size_mib=${1:-1024}
limit=1.25
runs=3
size=$((size_mib * 1024 * 1024))
command -v md5sum >/dev/null || { echo "md5_vs_md5sum: md5sum not found" >&2; exit 2; }

workdir=$(mktemp -d "${TMPDIR:-/tmp}/md5bench.XXXXXX")
trap 'rm -rf "$workdir"' EXIT
file=$workdir/data.bin

echo "creating a ${size_mib} MiB file in $workdir"
head -c "$size" /dev/urandom >"$file"
cat "$file" >/dev/null # both programs then read from the page cache

now_ns() { date +%s%N; }

# Runs the command, storing its first output word in $digest and its wall
# time in seconds in $elapsed.
timed() {
    local start end out
    start=$(now_ns)
    out=$("$@")
    end=$(now_ns)
    digest=${out%% *}
    elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
}

best_md5sum=""
best_ours=""
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }

for ((i = 1; i <= runs; ++i)); do
    timed md5sum "$file"
    md5sum_digest=$digest
    best_md5sum=$(min "$best_md5sum" "$elapsed")
    echo "run $i: md5sum          ${elapsed}s"

    timed "$program" "$file"
    ours_digest=$digest
    best_ours=$(min "$best_ours" "$elapsed")
    echo "run $i: md5file_bench   ${elapsed}s"

    if [[ $md5sum_digest != "$ours_digest" ]]; then
        echo "FAIL: digests differ: md5sum $md5sum_digest, ours $ours_digest" >&2
        exit 1
    fi
done

ratio=$(awk -v a="$best_ours" -v b="$best_md5sum" 'BEGIN { printf "%.3f", a / b }')
echo "digest        $md5sum_digest (both agree)"
echo "md5sum        best ${best_md5sum}s"
echo "md5file_bench best ${best_ours}s"
echo "ratio         $ratio (limit $limit)"

if awk -v r="$ratio" -v l="$limit" 'BEGIN { exit !(r > l) }'; then
    echo "FAIL: ratio $ratio exceeds $limit" >&2
    exit 1
fi
echo "PASS"
