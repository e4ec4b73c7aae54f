#!/usr/bin/env bash
# Builds sedimark twice (normal, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; the fuzz
# targets run for a bounded time in between. Every phase runs; the output
# ends with one summary of all phases (with CTest's own summary lines and
# the name of each test that failed) and the exit status is non-zero when
# any phase failed.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 4)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

./scripts/install-deps.sh || exit 1

summary=()
failed=0
# phase <name> <command...>: runs the command with its output shown and kept.
phase() {
  local name=$1
  shift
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
}

# failures_in <log>: one line per thing that failed in a phase's output.
failures_in() {
  sed -n -e '/^The following tests FAILED:/,/^Errors while running CTest/{s/^[[:space:]]\+\([0-9]\+ - .*\)/\1/p}' \
    -e 's/^FAILED: /build step failed: /p' \
    -e '/^[a-z_]*_fuzz failed; /p' "$1"
}

normal_tests() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null &&
    ninja -C build &&
    ctest --test-dir build -j "$jobs" --timeout 600 --output-on-failure
}

sanitizer_tests() {
  export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSEDIMARK_SANITIZE=ON >/dev/null &&
    ninja -C build-asan &&
    ctest --test-dir build-asan -j "$jobs" --timeout 600 --output-on-failure
}

phase "layering check" ./scripts/check-layers.sh
phase "normal build and tests" normal_tests
if [ -x fuzz/run.sh ] && command -v clang++ >/dev/null; then
  phase "fuzzing" fuzz/run.sh "${FUZZ_SECONDS:-60}"
fi
phase "AddressSanitizer + UBSan build and tests" sanitizer_tests

echo
echo "=== summary ==="
printf '%s\n' "${summary[@]}"
exit "$failed"
