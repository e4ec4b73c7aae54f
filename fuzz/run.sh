#!/bin/sh
# Builds the libFuzzer targets with clang in their own directory and runs
# each for a bounded time, seeded from fuzz/corpus/<target>/. The total time
# is split evenly over the targets run (at least 5 s each).
# Usage: fuzz/run.sh [total-seconds] [target...]   (default 60, every target)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build="$root/build-fuzz"
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-"diagfile converters configfile argfile arguments patch ini"}

count=0
for target in $targets; do count=$((count + 1)); done
each=$((seconds / count))
[ "$each" -lt 5 ] && each=5

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSEDIMARK_FUZZ=ON -DSEDIMARK_TESTS=OFF >/dev/null
names=""
for target in $targets; do names="$names ${target}_fuzz"; done
# shellcheck disable=SC2086
ninja -C "$build" -j4 $names >"$build/ninja.log" 2>&1 || { tail -40 "$build/ninja.log"; exit 1; }

# New inputs go to a scratch corpus; the seeds in fuzz/corpus stay as they are.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for target in $targets; do
    mkdir -p "$work/$target/corpus" "$work/$target/artifacts"
    result=0
    (cd "$work/$target" &&
        ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/${target}_fuzz" -max_total_time="$each" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
            -close_fd_mask=1 -artifact_prefix="$work/$target/artifacts/" \
            "$work/$target/corpus" "$here/corpus/$target" >"$work/$target/log" 2>&1) || result=$?
    runs=$(grep -Eo '^Done [0-9]+ runs' "$work/$target/log" | tail -1 || true)
    if [ "$result" -ne 0 ]; then
        tail -80 "$work/$target/log"
        mkdir -p "$build/artifacts/$target"
        cp "$work/$target"/artifacts/* "$build/artifacts/$target/" 2>/dev/null || true
        echo "${target}_fuzz failed; inputs kept in $build/artifacts/$target" >&2
        status=$result
    else
        echo "${target}_fuzz: no crash, leak or hang in $each s (${runs:-no count})"
    fi
done
exit "$status"
