# Sourced by every bench/*.sh script: bench_machine names the machine, and
# bench_build_targets builds the named targets (Release,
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

# bench_machine <moment>: one line naming the processor (its model name in
# /proc/cpuinfo), the number of cores and the load average at <moment>
# ("start", "end"): a figure means something only beside these, and ratios
# to reference tools differ from one processor to another.
bench_machine() {
  local model
  model=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -1)
  printf 'machine at %s: %s, %s cores, load %s\n' "$1" "${model:-unknown processor}" "$(nproc)" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
}
