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

# Each library's declared dependencies and subfolder order, one line each,
# for the one pass below: "public <layer> <libraries...>", "any <layer>
# <libraries...>", "order <layer> <subfolders...>".
facts=$(
  for layer in "${layers[@]}"; do
    echo "public $layer $layer $(declared PUBLIC "$layer" | tr '\n' ' ')"
    echo "any $layer $layer $(declared ANY "$layer" | tr '\n' ' ')"
  done
  for layer in "${!subfolder_order[@]}"; do echo "order $layer ${subfolder_order[$layer]}"; done
)

# Operating-system headers: only platform/ may include them.
os_headers='unistd\.h|fcntl\.h|sys/[a-z_/]+\.h|signal\.h|csignal|dirent\.h|dlfcn\.h|pwd\.h|grp\.h|poll\.h|spawn\.h|termios\.h|pthread\.h|sched\.h|clocale|locale\.h|windows\.h|io\.h|direct\.h'

# Every source file is read once, by one awk program; the reports come
# grouped as the checks are listed (declared dependencies, layers,
# subfolders, operating-system headers).
mapfile -t sources < <(find core platform encoding config diagnostics driver app -type f \
                         \( -name '*.h' -o -name '*.cpp' -o -name '*.def' \) 2>/dev/null | sort)
report=$(
  FACTS=$facts awk -v layer_list="${layers[*]}" -v os_headers="$os_headers" '
    function rank(name,   i) { for (i = 1; i <= nlayers; ++i) if (layer[i] == name) return i - 1; return 99 }
    function subrank(lib, name) { return ((lib SUBSEP name) in subpos) ? subpos[lib, name] : 99 }
    # The library that a quoted include names ("lib/..."), or "" when none.
    function included_library(text,   rest) {
      if (!match(text, /#[ \t]*include[ \t]*"[a-z]+\//)) return ""
      rest = substr(text, RSTART, RLENGTH)
      sub(/^#[ \t]*include[ \t]*"/, "", rest)
      sub(/\/$/, "", rest)
      return rest
    }
    # The subfolder of `lib` that the include names ("lib/<sub>/..."), or the
    # line itself when it names none (then no stated subfolder matches).
    function included_subfolder(lib, text,   rest) {
      rest = text
      if (!sub(".*#[ \t]*include[ \t]*\"" lib "/", "", rest)) return text
      if (!match(rest, /^[^\/"]+\//)) return text
      return substr(rest, 1, RLENGTH - 1)
    }
    # The library (first part) and subfolder ("" at the top level) of a file.
    function place(file,   n, part) {
      n = split(file, part, "/")
      top = part[1]
      folder = (n > 2) ? part[2] : ""
    }
    BEGIN {
      nlayers = split(layer_list, layer, " ")
      nfacts = split(ENVIRON["FACTS"], fact, "\n")
      for (f = 1; f <= nfacts; ++f) {
        nw = split(fact[f], w, " ")
        if (w[1] == "public") for (i = 3; i <= nw; ++i) public[w[2], w[i]] = 1
        else if (w[1] == "any") for (i = 3; i <= nw; ++i) any[w[2], w[i]] = 1
        else if (w[1] == "order") {
          ordered[w[2]] = 1
          for (i = 3; i <= nw; ++i) subpos[w[2], w[i]] = i - 3
          order_text[w[2]] = fact[f]
          sub(/^order [a-z]+ /, "", order_text[w[2]])
        }
      }
    }
    FNR == 1 {
      file = FILENAME
      place(file)
      own = (top == "app") ? 99 : rank(top)
      header = file ~ /\.(h|def)$/
      # A file outside its library'"'"'s stated subfolders is reported once (below).
      skip_sub = (top in ordered) && subrank(top, folder) == 99
    }
    /^[ \t]*#[ \t]*include[ \t]*"[a-z]+\// {
      lib = included_library($0)
      if (own != 99 && rank(lib) != 99) {
        if (!(header ? ((top SUBSEP lib) in public) : ((top SUBSEP lib) in any)))
          deps[++ndeps] = file ":" FNR ": includes " lib "/, which " top "/CMakeLists.txt does not name as a " \
                          (header ? "PUBLIC dependency" : "dependency")
        if (rank(lib) > own)
          ups[++nups] = file ":" FNR ": " top "/ includes " lib "/, a layer above it"
      }
    }
    (top in ordered) && !skip_sub && $0 ~ ("^[ \t]*#[ \t]*include \"" top "/") {
      sub_included = included_subfolder(top, $0)
      if (subrank(top, sub_included) > subrank(top, folder))
        subs[++nsub] = file ":" FNR ": " top "/" folder "/ includes " top "/" sub_included \
                       "/, a subfolder above it (order: " order_text[top] ")"
    }
    top != "platform" && file !~ /\.def$/ && $0 ~ ("^[ \t]*#[ \t]*include <(" os_headers ")>") {
      oss[++noss] = file ":" FNR ": operating-system header outside platform/"
    }
    END {
      for (i = 1; i <= ndeps; ++i) print deps[i]
      for (i = 1; i <= nups; ++i) print ups[i]
      # Every file, empty ones included, lies in a stated subfolder.
      for (a = 1; a < ARGC; ++a) {
        place(ARGV[a])
        if ((top in ordered) && subrank(top, folder) == 99)
          print ARGV[a] ": " top "/ states the order of its subfolders, and " \
                (folder == "" ? "its top level" : folder) " is not among them"
      }
      for (i = 1; i <= nsub; ++i) print subs[i]
      for (i = 1; i <= noss; ++i) print oss[i]
    }
  ' "${sources[@]}" </dev/null
)

if [ -n "$report" ]; then
  echo "$report"
  echo "layering check: $(grep -c '' <<<"$report") violation(s)"
  exit 1
fi
echo "layering check: no include points up the layers, up a library's subfolders or outside a library's declared dependencies; only platform/ includes OS headers"
