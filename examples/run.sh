#!/usr/bin/env bash
# The bundled example: a baseline of a small C project, taken, triaged,
# carried across an edit. Uses the programs of the given build directory
# (default: build/ beside the sources): app/sedimark and tools/errgen.
# Works in a fresh directory (default <build>/example-run, or
# $SEDIMARK_EXAMPLE_DIR) and leaves the sources untouched;
# $SEDIMARK_EXAMPLE_OPTIONS, when set, goes into the configuration file as
# default arguments of every run (the sanitizer build's test passes
# "-debug noVirtualMemoryLimit": AddressSanitizer needs more address space
# than the memory limit leaves). Ends with status 0
# when every step showed what it should, 1 otherwise.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../build}" && pwd)"
sedimark="$build/app/sedimark"
errgen="$build/tools/errgen"
for program in "$sedimark" "$errgen"; do
  [ -x "$program" ] || { echo "missing $program: build it first (scripts/example.sh does)" >&2; exit 1; }
done
command -v sqlite3 >/dev/null || { echo "missing the sqlite3 shell (scripts/install-deps.sh installs it)" >&2; exit 1; }

work="${SEDIMARK_EXAMPLE_DIR:-$build/example-run}"
rm -rf "$work"
mkdir -p "$work"
cp -R "$here/shop/src" "$work/src"
cp -R "$here/shop/edit" "$here/shop/analysis-1.txt" "$here/shop/analysis-2.txt" "$work/"
cd "$work"
# The programs as the commands shown name them: relative to the working
# directory, so that a command copied from the screen runs there as shown.
shown_sedimark=$(realpath --relative-to="$work" "$sedimark")
shown_errgen=$(realpath --relative-to="$work" "$errgen")

# sedimark shares the analyser's configuration: KVCPPBIN names the directory
# of its configuration file, whose part after "#options" holds default
# arguments (none here).
mkdir kvcppbin out
printf '* default arguments of every run follow the next line\n#options\n%s\n' \
  "${SEDIMARK_EXAMPLE_OPTIONS:-}" >kvcppbin/kvcpp.cfg
export KVCPPBIN="$work/kvcppbin"
printf 'src/inventory.c\nsrc/orders.c\n' >files.lst

step=0
title() { step=$((step + 1)); printf '\n\033[1m%d. %s\033[0m\n' "$step" "$*"; }
say() { printf '   %s\n' "$@"; }
indent() { sed 's/^/      /'; }
cmd() { printf '   $ %s\n' "$*"; }  # a command shown as it is written
shell_word() {  # a word as a shell reads it back: bare, in '...' or in "..."
  local word="$1"
  if [[ "$word" =~ ^[A-Za-z0-9_./:=%+,@-]+$ ]]; then
    printf '%s' "$word"
  elif [[ "$word" != *"'"* ]]; then
    printf "'%s'" "$word"
  else
    word=${word//\\/\\\\}; word=${word//\"/\\\"}; word=${word//\$/\\\$}; word=${word//\`/\\\`}
    printf '"%s"' "$word"
  fi
}
cmd_words() {  # shows a command as it can be copied into a shell in $work
  local line="" word
  for word in "$@"; do line+=" $(shell_word "$word")"; done
  printf '   $%s\n' "$line"
}
one_line() { tr -s ' \n' ' ' <<<"$1" | sed 's/ $//'; }  # an SQL text on one line
log_text() { sed 's/^[^\t]*\t : //' "$1"; }  # a log without its time stamps
failures=0
expect() {  # expect <description> <command...>: checks what the example claims
  local what="$1"; shift
  if ! "$@" >/dev/null 2>&1; then echo "   EXAMPLE FAILED: $what" >&2; failures=$((failures + 1)); fi
}
# query <SQL>: shows the sqlite3 command and what it prints.
query() {
  local sql
  sql=$(one_line "$1")
  cmd_words sqlite3 -header -column baseline.sup "$sql"
  sqlite3 -header -column baseline.sup "$sql" | indent
}
files_sql='SELECT FR_Primary AS file, FR_Name AS name, FR_Ident AS identifier FROM RF_FileReg ORDER BY FR_Primary;'
rows_sql='SELECT FR_Name AS name, SP_Line AS line, SP_Column AS col, SP_Message AS message, SP_State AS state
          FROM DT_Suppression JOIN RF_FileReg ON FR_Primary = SP_FileReg ORDER BY FR_Name, SP_Line, SP_Message;'
# Runs sedimark; its progress bar goes to a file, its status is shown.
run_sedimark() {
  local out="$1"; shift
  cmd_words "KVCPPBIN=kvcppbin" "$shown_sedimark" "$@"
  local status=0
  "$sedimark" "$@" >"$out" 2>&1 || status=$?
  say "exit status $status (progress bar and messages in $out)"
  expect "sedimark exits with 0" test "$status" -eq 0
}

say "Every command shown runs in $work (cd there to try one)."
title "The project and what the analyser found"
say "A small C project: src/inventory.c and src/orders.c, which both include src/shop.h."
say "The analyser leaves one binary diagnostics file per source file (out/<name>.err)."
say "Here errgen writes them from a text description of the findings:"
grep -v '^#' analysis-1.txt | sed '/^$/d' | indent
cmd_words "$shown_errgen" -o out analysis-1.txt
"$errgen" -o out analysis-1.txt | indent
ls -l out | tail -n +2 | awk '{print $5, $NF}' | indent

title "The first baseline"
say "sedimark reads the diagnostics files of the listed sources (-list files.lst, with"
say "-op out: where they lie) and records every reported file, headers included, and"
say "every finding in an SQLite database, baseline.sup. -sop src makes names relative to"
say "the source tree (\$ROOTPATH), so one baseline serves every working copy."
run_sedimark run-1.out KVCPP -sop src -op out -po baseline::log=run-1.log -list files.lst
expect "the first run creates baseline.sup" test -s baseline.sup

title "What the baseline holds"
say "One row per reported file, with its identifier (by default the MD5 of its"
say "contents: a later run tells from it whether the file changed):"
query "$files_sql"
md5=$(md5sum src/orders.c | cut -d' ' -f1)
expect "the identifier of orders.c is its MD5" \
  test "$(sqlite3 baseline.sup "SELECT FR_Ident FROM RF_FileReg WHERE FR_Name = '\$ROOTPATH/orders.c';")" = "$md5"
say "" "One row per finding (file, line, column, message number). The header's findings"
say "were reported by both analyses and are stored once. State 0: not triaged yet."
query "$rows_sql"
expect "nine findings, seven rows" test "$(sqlite3 baseline.sup 'SELECT count(*) FROM DT_Suppression;')" -eq 7

title "A team triages findings"
say "A team reviews the findings and marks the ones it accepts as active suppressions"
say "(state 1): the overflow warning at orders.c:9 and the magic number at orders.c:17."
mark_sql="UPDATE DT_Suppression SET SP_State = 1 WHERE SP_FileReg =
          (SELECT FR_Primary FROM RF_FileReg WHERE FR_Name = '\$ROOTPATH/orders.c') AND SP_Line IN (9, 17);"
mark_sql=$(one_line "$mark_sql")
cmd_words sqlite3 baseline.sup "$mark_sql"
sqlite3 baseline.sup "$mark_sql"
query "SELECT FR_Name AS name, SP_Line AS line, SP_Message AS message, SP_State AS state
       FROM DT_Suppression JOIN RF_FileReg ON FR_Primary = SP_FileReg WHERE SP_State = 1 ORDER BY SP_Line;"

title "Someone edits orders.c"
say "Keep a copy of the baselined sources (the diff tool compares against it), then"
say "apply the edit: four lines inserted at the top, the magic numbers replaced."
cmd "cp -R src kept && cp edit/orders.c src/orders.c"
cp -R src kept
cp edit/orders.c src/orders.c
cmd "diff kept/orders.c src/orders.c"
{ diff kept/orders.c src/orders.c || true; } | indent
say "The analyser runs again on orders.c; its new findings:"
grep -v '^#' analysis-2.txt | sed '/^$/d' | indent
cmd_words "$shown_errgen" -o out analysis-2.txt
"$errgen" -o out analysis-2.txt | indent

title "The baseline after the edit"
say "sedimark identifies every file again. orders.c's MD5 changed, so it runs the diff"
say "tool (-sdt) for it: %BB is the file's path below the source tree and %BF its full"
say "path, so GNU diff compares the kept copy with the current file. Its line patch"
say "carries each active suppression to the line its finding moved to. orders.c's rows"
say "are rebuilt from the new findings; the unchanged files keep theirs."
run_sedimark run-2.out KVCPP -sop src -op out -sdt "diff kept/%BB %BF" -po baseline::log=run-2.log -list files.lst
say "From its log (run-2.log, the lines about orders.c's change):"
log_text run-2.log |
  awk '/^WARNING: Idents are different/ { on = 1 }
       on && /^(WARNING|%BF|%BB|diff|Unable)|^ [0-9]/ { print }
       /^Unable to retain/ { on = 0 }' | indent
expect "the log names the active row it could not keep" \
  grep -q "Unable to retain active suppression : $work/src/orders.c, 17, 17, 2100" run-2.log
say "" "The line patch: 3a4,7 (four lines added after line 3) moves line 9 to line 13,"
say "so the overflow warning is still active at its new line. 17,18c21,22 rewrote lines"
say "17 and 18: the active row at line 17 could not be kept (logged above); the magic"
say "numbers are gone from the analysis and from the baseline. The other files kept"
say "their rows:"
query "$rows_sql"
expect "the active row is carried to line 13" \
  test "$(sqlite3 baseline.sup "SELECT SP_State FROM DT_Suppression JOIN RF_FileReg ON FR_Primary = SP_FileReg
                                WHERE FR_Name = '\$ROOTPATH/orders.c' AND SP_Line = 13 AND SP_Message = 3204;")" = 1
expect "orders.c has one row left" \
  test "$(sqlite3 baseline.sup "SELECT count(*) FROM DT_Suppression JOIN RF_FileReg ON FR_Primary = SP_FileReg
                                WHERE FR_Name = '\$ROOTPATH/orders.c';")" = 1

printf '\n'
say "That is a baseline: every finding of every reported file, each file with an"
say "identifier, the triaged findings marked active, and all of it carried across edits."
say "Later analyses use it to set these findings apart from new ones."
printf '\nThe files of this example are in %s.\n' "$work"
if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the example failed" >&2
  exit 1
fi
