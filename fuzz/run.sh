#!/bin/sh
# Builds the libFuzzer targets with clang in their own directory and runs the
# diagnostics-file reader target for a bounded time, seeded from the corpus.
# Usage: fuzz/run.sh [seconds]   (default 60)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build-fuzz"
seconds=${1:-60}

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSEDIMARK_FUZZ=ON -DSEDIMARK_TESTS=OFF >/dev/null
ninja -C "$build" -j4 diagfile_fuzz >"$build/ninja.log" 2>&1 || { tail -40 "$build/ninja.log"; exit 1; }

# New inputs go to a scratch corpus; the seeds in fuzz/corpus stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/corpus" "$work/artifacts"
cd "$work"
status=0
ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$build/fuzz/diagfile_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$work/artifacts/" "$work/corpus" "$here/corpus" >"$work/log" 2>&1 || status=$?
grep -E '^(#[0-9]+ *DONE|Done [0-9]+ runs)' "$work/log" | tail -2 || true
if [ "$status" -ne 0 ]; then
    tail -80 "$work/log"
    mkdir -p "$root/build-fuzz/artifacts"
    cp "$work"/artifacts/* "$root/build-fuzz/artifacts/" 2>/dev/null || true
    echo "diagfile_fuzz failed; inputs kept in $root/build-fuzz/artifacts" >&2
    exit "$status"
fi
echo "diagfile_fuzz: no crash, leak or hang in $seconds s"
