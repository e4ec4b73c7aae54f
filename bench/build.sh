# Sourced by every bench/*.sh script: builds the named targets (Release,
# benchmarks on, tests off) in one build directory shared by all of them,
# build-bench beside the sources unless SEDIMARK_BENCH_BUILD names another,
# and sets $bench_build to it. Stops the script with the build's last lines
# when the build fails.
bench_build_targets() {
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  bench_build="${SEDIMARK_BENCH_BUILD:-$root/build-bench}"
  cmake -S "$root" -B "$bench_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSEDIMARK_BENCH=ON \
    -DSEDIMARK_TESTS=OFF >/dev/null
  mkdir -p "$bench_build"
  ninja -C "$bench_build" -j4 "$@" >"$bench_build/ninja.log" 2>&1 || {
    tail -40 "$bench_build/ninja.log" >&2
    exit 1
  }
}
