#!/usr/bin/env bash
# Runs the bundled example with the programs of the given build directory.
# The full baseline run (database, diagnostics files) is not built yet; this
# example shows the parts that are: file identifiers by MD5 and the carrying
# of baselined lines through GNU diff's line patch.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
cd "$here/project"
echo "Baselined findings in v1/calc.c, carried to the edited v2/calc.c:"
{ echo "File: calc.c"; diff v1/calc.c v2/calc.c || true; } |
  "$build/examples/carry_lines" v1/calc.c v2/calc.c baseline.txt
