#!/usr/bin/env bash
# Fails when a library includes a header of a layer above its own, a header
# of a library it does not name in the DEPENDS of its CMakeLists.txt (a
# header of it may include only its PUBLIC dependencies), or when a library
# or the program (app/) includes an operating-system header outside
# platform/. The layers, lowest first: core, platform, encoding,
# config, diagnostics, driver. Tests may use the operating system directly
# (to raise signals, to make unreadable files).
#
# Inside a library whose subfolders have a stated order (the table below),
# a file may include only headers of its own subfolder and of those before
# it; a file outside the stated subfolders fails too. A library that is not
# in the table is checked at the top level only. A new subfolder of a listed
# library goes into its line, at the place that its includes allow.
#
# Usage: check-layers.sh [source root]  (default: the root of this checkout)
set -uo pipefail
cd "${1:-$(dirname "$0")/..}" || exit 1

layers=(core platform encoding config diagnostics driver)

# The subfolders of each library, lowest first.
declare -A subfolder_order=(
  [config]="errors product files configfile options sources commandline frame"
  [driver]="text log identify database patch suppress run"
)
# position <name> <list...>: the place of <name> in the list, 99 when absent.
position() {
  local name=$1 i=0 item
  shift
  for item in "$@"; do
    [ "$item" = "$name" ] && { echo "$i"; return; }
    i=$((i + 1))
  done
  echo 99
}
rank() { position "$1" "${layers[@]}"; }

failures=0

# The sedimark_<layer> libraries that <layer>/CMakeLists.txt names after
# PUBLIC (first argument "PUBLIC") or after PUBLIC or PRIVATE ("ANY").
declared() {
  tr '\n' ' ' <"$2/CMakeLists.txt" \
    | grep -oE "sedimark_library\($2[^)]*\)" \
    | tr ' ()' '\n\n\n' \
    | awk -v want="$1" '
        /^(PUBLIC|PRIVATE|INTERFACE)$/ { section = $0; next }
        /^sedimark_/ && (want == "ANY" || section == "PUBLIC") { sub(/^sedimark_/, ""); print }'
}

for layer in "${layers[@]}"; do
  public=" $layer $(declared PUBLIC "$layer" | tr '\n' ' ') "
  any=" $layer $(declared ANY "$layer" | tr '\n' ' ') "
  while IFS=: read -r file line text; do
    included=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$text")
    [ "$(rank "$included")" -eq 99 ] && continue
    case "$file" in
      *.h | *.def) allowed=$public kind="PUBLIC dependency" ;;
      *) allowed=$any kind="dependency" ;;
    esac
    if [[ "$allowed" != *" $included "* ]]; then
      echo "$file:$line: includes $included/, which $layer/CMakeLists.txt does not name as a $kind"
      failures=$((failures + 1))
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' --include='*.def' -E '^\s*#\s*include "[a-z]+/' "$layer")
done

# Operating-system headers: only platform/ may include them.
os_headers='unistd\.h|fcntl\.h|sys/[a-z_/]+\.h|signal\.h|csignal|dirent\.h|dlfcn\.h|pwd\.h|grp\.h|poll\.h|spawn\.h|termios\.h|pthread\.h|sched\.h|clocale|locale\.h|windows\.h|io\.h|direct\.h'

for layer in "${layers[@]}"; do
  own=$(rank "$layer")
  while IFS=: read -r file line text; do
    included=$(sed -E 's/.*#include "([a-z]+)\/.*/\1/' <<<"$text")
    if [ "$(rank "$included")" -gt "$own" ] && [ "$(rank "$included")" -ne 99 ]; then
      echo "$file:$line: $layer/ includes $included/, a layer above it"
      failures=$((failures + 1))
    fi
  done < <(grep -rn --include='*.h' --include='*.cpp' --include='*.def' -E '^\s*#\s*include "[a-z]+/' "$layer")
done

# Subfolders: an include of the own library names a subfolder at or below
# the including file's own.
for layer in "${!subfolder_order[@]}"; do
  read -r -a order <<<"${subfolder_order[$layer]}"
  subrank() { position "$1" "${order[@]}"; }
  while IFS= read -r file; do
    own_folder=$(cut -d/ -f2 <<<"$file")
    [[ "$file" == "$layer/$own_folder/"* ]] || own_folder=""
    own=$(subrank "$own_folder")
    if [ "$own" -eq 99 ]; then
      echo "$file: $layer/ states the order of its subfolders, and ${own_folder:-its top level} is not among them"
      failures=$((failures + 1))
      continue
    fi
    while IFS=: read -r line text; do
      included=$(sed -E "s|.*#include \"$layer/([^/\"]+)/.*|\1|" <<<"$text")
      if [ "$(subrank "$included")" -gt "$own" ]; then
        echo "$file:$line: $layer/$own_folder/ includes $layer/$included/, a subfolder above it (order: ${order[*]})"
        failures=$((failures + 1))
      fi
    done < <(grep -n -E "^\s*#\s*include \"$layer/" "$file")
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' -o -name '*.def' \) | sort)
done

while IFS= read -r hit; do
  echo "$hit: operating-system header outside platform/"
  failures=$((failures + 1))
done < <(grep -rn --include='*.h' --include='*.cpp' -E "^\s*#\s*include <($os_headers)>" \
           core encoding config diagnostics driver app 2>/dev/null \
           | cut -d: -f1,2)

if [ "$failures" -ne 0 ]; then
  echo "layering check: $failures violation(s)"
  exit 1
fi
echo "layering check: no include points up the layers, up a library's subfolders or outside a library's declared dependencies; only platform/ includes OS headers"
