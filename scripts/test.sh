#!/usr/bin/env bash
# Builds sedimark twice (normal, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds; the fuzz
# targets run for a bounded time in between. Ends with CTest's summary.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc 2>/dev/null || echo 4)

./scripts/install-deps.sh

echo "=== layering check ==="
./scripts/check-layers.sh

echo "=== normal build ==="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build
ctest --test-dir build -j "$jobs" --timeout 600 --output-on-failure

if [ -x fuzz/run.sh ] && command -v clang++ >/dev/null; then
  echo "=== fuzzing ==="
  fuzz/run.sh "${FUZZ_SECONDS:-60}"
fi

echo "=== AddressSanitizer + UndefinedBehaviorSanitizer build ==="
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSEDIMARK_SANITIZE=ON >/dev/null
ninja -C build-asan
cd "$root"
ctest --test-dir build-asan -j "$jobs" --timeout 600 --output-on-failure
