#!/usr/bin/env bash
# Installs what is missing, builds the two programs the example needs
# (sedimark and the diagnostics-file generator errgen), and runs the bundled
# example (examples/run.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C build sedimark errgen
exec ./examples/run.sh build
