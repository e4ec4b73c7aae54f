#!/usr/bin/env bash
# Builds sedimark twice (normal, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; the fuzz
# targets run for a bounded time in between. Every phase runs; the output
# ends with one summary of all phases (with CTest's own summary lines and
# the name of each test that failed) and the exit status is non-zero when
# any phase failed. The summary also names each test a phase skipped, with
# the reason the test gave (the sanitizer build skips those that cannot run
# under it). Both builds make a compiler warning in our own code an error.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 4)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

./scripts/install-deps.sh || exit 1

summary=()
failed=0
# phase <name> <build directory or -> <command...>: runs the command with its
# output shown and kept; the build directory's CTest log gives the reasons
# of skipped tests.
phase() {
  local name=$1 build=$2
  shift 2
  echo "=== $name ==="
  local log="$logs/$(tr ' /+' '___' <<<"$name").log"
  local start=$SECONDS
  if "$@" 2>&1 | tee "$log"; then
    local result="passed"
  else
    local result="FAILED"
    failed=1
  fi
  local line
  line=$(grep -E 'tests passed|tests failed out of' "$log" | tail -1)
  summary+=("$(printf '%-48s %-7s %4ss  %s' "$name" "$result" $((SECONDS - start)) "$line")")
  # What failed, by name: CTest's list of failed tests, the build steps
  # Ninja could not make, the fuzz targets that found something.
  local what
  while IFS= read -r what; do
    summary+=("    $what")
  done < <(failures_in "$log")
  [ "$build" = - ] && return
  local skipped
  skipped=$(skipped_in "$log" "$build/Testing/Temporary/LastTest.log")
  if [ -n "$skipped" ]; then
    summary+=("    $(grep -c . <<<"$skipped") skipped:")
    while IFS= read -r what; do
      summary+=("      $what")
    done <<<"$skipped"
  fi
}

# skipped_in <log> <CTest's LastTest.log>: one line per test that CTest
# listed as not run in the phase's output, "<name>: <reason>", the reason
# being the first line GoogleTest printed after "Skipped" in the test's own
# output (kept whole in LastTest.log, which --output-on-failure leaves out).
skipped_in() {
  local names
  names=$(sed -n -e '/^The following tests did not run:/,/^[^[:space:]]/{s/^[[:space:]]\+[0-9]\+ - \(.*\) (Skipped)$/\1/p}' "$1")
  [ -n "$names" ] || return 0
  if [ ! -r "$2" ]; then
    sed 's/$/: (no reason: CTest left no log)/' <<<"$names"
    return 0
  fi
  awk -v names="$names" '
    BEGIN { n = split(names, list, "\n"); for (i = 1; i <= n; i++) wanted[list[i]] = 1 }
    /^[0-9]+\/[0-9]+ Test: / { test = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", test); grab = 0; next }
    grab { if (!(test in reason)) reason[test] = $0; grab = 0; next }
    / Skipped$/ && (test in wanted) { grab = 1 }
    END {
      for (i = 1; i <= n; i++)
        printf "%s: %s\n", list[i], (list[i] in reason) ? reason[list[i]] : "(no reason given)"
    }' "$2"
}

# failures_in <log>: one line per thing that failed in a phase's output.
failures_in() {
  sed -n -e '/^The following tests FAILED:/,/^Errors while running CTest/{s/^[[:space:]]\+\([0-9]\+ - .*\)/\1/p}' \
    -e 's/^FAILED: /build step failed: /p' \
    -e '/^[a-z_]*_fuzz failed; /p' "$1"
}

normal_tests() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSEDIMARK_WERROR=ON >/dev/null &&
    ninja -C build &&
    ctest --test-dir build -j "$jobs" --timeout 600 --output-on-failure
}

sanitizer_tests() {
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSEDIMARK_SANITIZE=ON -DSEDIMARK_WERROR=ON >/dev/null &&
    ninja -C build-asan &&
    ctest --test-dir build-asan -j "$jobs" --timeout 600 --output-on-failure
}

phase "layering check" - ./scripts/check-layers.sh
phase "normal build and tests" build normal_tests
if [ -x fuzz/run.sh ] && command -v clang++ >/dev/null; then
  phase "fuzzing" - fuzz/run.sh "${FUZZ_SECONDS:-60}"
fi
phase "AddressSanitizer + UBSan build and tests" build-asan sanitizer_tests

echo
echo "=== summary ==="
printf '%s\n' "${summary[@]}"
exit "$failed"
