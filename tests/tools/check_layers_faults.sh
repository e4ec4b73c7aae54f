#!/usr/bin/env bash
# The layering check on a copy of the libraries: the copy as it is passes;
# each planted include against an order (a library above, a subfolder above,
# a subfolder outside the stated order) fails with its own line.
# Usage: check_layers_faults.sh <source root>
set -uo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

fresh_copy() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$root"/{core,platform,encoding,config,diagnostics,driver,app} "$work/tree/"
}

# expect_failure <name> <text the report must hold>
expect_failure() {
  if "$root/scripts/check-layers.sh" "$work/tree" >"$work/out" 2>&1; then
    echo "FAIL $1: the check passed"
    status=1
  elif ! grep -qF -- "$2" "$work/out"; then
    echo "FAIL $1: no line holds: $2"
    cat "$work/out"
    status=1
  else
    echo "ok $1"
  fi
}

fresh_copy
if "$root/scripts/check-layers.sh" "$work/tree" >"$work/out" 2>&1; then
  echo "ok unchanged copy passes"
else
  echo "FAIL unchanged copy:"
  cat "$work/out"
  status=1
fi

fresh_copy
echo '#include "driver/run/SedimarkDriver.h"' >>"$work/tree/config/product/C_Product.cpp"
expect_failure "library above" "config/product/C_Product.cpp:"

fresh_copy
echo '#include "config/commandline/CurrentCommandLine.h"' >>"$work/tree/config/options/C_Options.cpp"
expect_failure "subfolder above" "config/options/ includes config/commandline/, a subfolder above it"

fresh_copy
echo '#include "config/files/U_Filename.h"' >>"$work/tree/config/product/C_Product.h"
expect_failure "subfolder above, in a header" "config/product/C_Product.h:"

fresh_copy
mkdir "$work/tree/config/extra"
echo '#include "config/errors/ConfigurationErrors.h"' >"$work/tree/config/extra/Extra.cpp"
expect_failure "subfolder outside the order" "config/extra/Extra.cpp: config/ states the order of its subfolders"

exit "$status"
