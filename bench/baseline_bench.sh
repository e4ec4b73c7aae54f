#!/usr/bin/env bash
# Baseline benchmark: an analysis of 10,000 source files over 2,000 shared
# headers, with their diagnostics files (1,000,000 diagnostics, a third of
# them in headers), taken into a baseline by sedimark and, side by side, by
# the floor: md5sum of every reported file plus the sqlite3 shell importing
# the same files and rows into the same schema in one transaction. Then the
# merge (-po baseline::GenFromHoc) of that baseline, as one .hoc file, into
# a copy of that baseline (every row replaced), beside its floor: md5sum of
# the reported files plus the sqlite3 shell attaching the .hoc and copying
# its rows over.
#
# Targets (the script fails above any of them):
#   first baseline              <= 1.0 x the floor
#   second run, unchanged tree  <= 1.0 x the floor (-sop: every file is
#                                  identified again)
#   merge of the .hoc           <= 1.3 x its floor
#   merge of 4 partial .hoc     <= 1.2 x its floor, and its log
#   files                          (-po baseline::log=<file>) adding <= 10%
#   peak resident memory        <= 100 MiB at 10,000 files, and at most +20%
#                                  from 1,000 to 10,000 files
#   first baseline with the     adding to the first baseline without it no
#   write-back (-updateerr)        more than the file system alone takes to
#                                  give every diagnostics file a new copy and
#                                  free the old one (cp -a, sync, rm -rf,
#                                  sync: what any rewrite of the files pays,
#                                  and on some file systems more than the
#                                  whole run); peak memory at most +20% (the
#                                  diagnostics files are put back after each
#                                  such run)
#   run after edits (below)     <= 1.0 x its floor, with 10% and with 1% of
#                                  the sources edited; with the log
#                                  (-po baseline::log=) at most +10%
#   memory per reported file    <= 300 bytes from the smaller tree to the
#                                  larger (peak RSS difference / difference
#                                  in reported files)
# Each time is the median of ROUNDS rounds (default 5), page cache warm;
# each timed step starts once what earlier steps wrote is on the disk.
#
# The run after edits: 10% (then 1%) of the sources of the larger tree are
# edited (lines deleted, new lines with new findings inserted further down,
# their diagnostics files written again) and sedimark runs over the edited
# tree with GNU diff as the diff tool against the original sources, from the
# first baseline with a quarter of its rows made active. Its floor is the
# floor of the unchanged tree (md5sum + sqlite3 import) over the edited tree
# plus diff run on each edited file and its original. The result must equal
# the rows the generator expects: every row, with active states carried to
# the moved lines.
# Usage: bench/baseline_bench.sh [source files, default 10000]
#        ONLY=merge4 bench/baseline_bench.sh [source files]: the merge of the
#        4 partial .hoc files alone (one first baseline made for it), for
#        instance at 50000 or 100000 sources.
#        ONLY=edits bench/baseline_bench.sh [source files]: the runs after
#        edits alone (from one first baseline).
#        IDENT=git bench/baseline_bench.sh [source files]: the git recipe
#        (examples/git/) alone, every job beside its floor (below).
#        SEDIMARK_BIN=<program>: times that sedimark instead of the one built
#        here (a copy of an older build, say), beside the same floors.
# The output begins and ends with the processor, the number of cores and the
# load average: a figure counts only from a quiet machine (load below 1).
set -euo pipefail
. "$(dirname "$0")/build.sh"
bench_build_targets sedimark baseline_tree_gen
build=$bench_build
root=$(cd "$(dirname "$0")/.." && pwd)
count=${1:-10000}
small=$((count / 10))
rounds=${ROUNDS:-5}

sedimark="${SEDIMARK_BIN:-$build/app/sedimark}"
gen="$build/bench/baseline_tree_gen"

work=$(mktemp -d)
mkdir -p "$work/kvcppbin"
printf '#options\n' >"$work/kvcppbin/kvcpp.cfg"
export KVCPPBIN="$work/kvcppbin"
bench_machine start
trap 'bench_machine end; rm -rf "$work"' EXIT

now() { date +%s%N; }

# start: the moment a timed step starts, once the data earlier steps wrote
# (databases copied for the next run among them) is on the disk, so that no
# step pays for writing out another's.
start() { sync; now; }

# The baseline's schema, as sedimark creates it.
cat >"$work/schema.sql" <<'EOF'
CREATE TABLE RF_FileReg (FR_Primary INTEGER, FR_Name TEXT NULL, FR_Ident TEXT NULL, FR_CMAF BOOLEAN NULL, PRIMARY KEY(FR_Primary));
CREATE INDEX IDX_RF_FileReg ON RF_FileReg(FR_Name);
CREATE TABLE DT_Tag (TG_Primary, TG_Name TEXT, PRIMARY KEY(TG_Primary));
CREATE INDEX IDX_DT_Tag ON DT_Tag(TG_Name);
CREATE TABLE DT_Suppression (SP_FileReg INTEGER, SP_State INTEGER, SP_Line INTEGER, SP_Column INTEGER, SP_Message INTEGER, SP_Tag INTEGER, PRIMARY KEY(SP_FileReg, SP_Line, SP_Column, SP_Message, SP_Tag), FOREIGN KEY(SP_FileReg) REFERENCES RF_FileReg(FR_Primary), FOREIGN KEY(SP_Tag) REFERENCES DT_Tag(TG_Primary));
CREATE INDEX IDX_DT_Suppression ON DT_Suppression(SP_FileReg);
INSERT INTO DT_Tag(TG_Primary, TG_Name) VALUES(1, "BLSup");
EOF

# The floor's import: the schema of the baseline, then the files (numbered in
# md5sum's order, named as sedimark names them under -sop) and the rows.
{ cat "$work/schema.sql"; cat <<'EOF'
BEGIN;
.import --csv files.csv RF_FileReg
.import --csv rows.csv DT_Suppression
COMMIT;
EOF
} >"$work/import.sql"

# md5_files: in a tree, files.csv of the reported files (numbered in
# md5sum's order, named as sedimark names them under -sop) with their MD5.
md5_files() {
  xargs md5sum <reported.lst >md5.out &&
    awk '{ printf "%d,$ROOTPATH%s,%s,0\n", NR, substr($2, 4), $1 }' md5.out >files.csv
}

# floor <tree>: prints nanoseconds.
floor() {
  local tree="$1" t0 t1
  rm -f "$tree/floor.db"
  t0=$(start)
  (cd "$tree" && md5_files && sqlite3 floor.db <"$work/import.sql")
  t1=$(now)
  echo $((t1 - t0))
}

# sedimark_run <tree> <first|again|updateerr>: runs sedimark in the tree (a
# fresh baseline for "first" and "updateerr", the latter writing back into
# the diagnostics files, which are put back afterwards); prints nanoseconds
# and peak RSS in KiB.
sedimark_run() {
  local tree="$1" t0 t1 status=0 extra=()
  [ "$2" != again ] && rm -f "$tree/base.sup"
  [ "$2" = updateerr ] && extra=(-updateerr)
  t0=$(start)
  (cd "$tree" && /usr/bin/time -v -o time.out "$sedimark" KVCPP -sop src -op out -sf base.sup "${extra[@]}" \
    -list files.lst >run.out 2>&1) || status=$?
  t1=$(now)
  if [ "$2" = updateerr ]; then
    rm -rf "$tree/out"
    cp -a "$tree/out.orig" "$tree/out"
  fi
  if [ "$status" -ne 0 ]; then
    echo "sedimark failed with status $status:" >&2
    tail -20 "$tree/run.out" >&2
    exit 1
  fi
  echo "$((t1 - t0)) $(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): //p' "$tree/time.out")"
}

# churn <tree>: prints nanoseconds for what the file system alone charges
# for giving every diagnostics file a new copy and freeing the old one, as
# any rewrite of them does: cp -a of the diagnostics files, sync, then rm -rf
# of the copies, sync (one process, GNU coreutils). Not a floor of the
# write-back (which also appends, locks, renames and syncs each file on a
# few threads), but it shows how much of -updateerr's extra time the file
# system takes: creating and freeing files is dear where freed blocks are
# discarded at once or new files are placed past recently freed ones.
churn() {
  local tree="$1" t0 t1
  rm -rf "$tree/out.churn"
  t0=$(start)
  cp -a "$tree/out.orig" "$tree/out.churn" && sync && rm -rf "$tree/out.churn" && sync
  t1=$(now)
  echo $((t1 - t0))
}

# median <values...>: the middle value (the upper one of an even count).
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int(NR / 2) + 1] }'; }

measure() {  # measure <tree>: sets floor_ns first_ns again_ns update_ns churn_ns (medians), first_kb again_kb update_kb (peaks)
  local tree="$1" i r kb floors=() firsts=() agains=() updates=() churns=()
  first_kb=0 again_kb=0 update_kb=0
  [ -d "$tree/out.orig" ] || cp -a "$tree/out" "$tree/out.orig"
  find "$tree/src" "$tree/out" -type f -exec cat {} + >/dev/null
  for ((i = 0; i < rounds; i++)); do
    floors+=("$(floor "$tree")")
    read -r r kb < <(sedimark_run "$tree" first)
    firsts+=("$r")
    if [ "$kb" -gt "$first_kb" ]; then first_kb=$kb; fi
    read -r r kb < <(sedimark_run "$tree" again)
    agains+=("$r")
    if [ "$kb" -gt "$again_kb" ]; then again_kb=$kb; fi
    read -r r kb < <(sedimark_run "$tree" updateerr)
    updates+=("$r")
    if [ "$kb" -gt "$update_kb" ]; then update_kb=$kb; fi
    churns+=("$(churn "$tree")")
  done
  floor_ns=$(median "${floors[@]}")
  first_ns=$(median "${firsts[@]}")
  again_ns=$(median "${agains[@]}")
  update_ns=$(median "${updates[@]}")
  churn_ns=$(median "${churns[@]}")
}

# The merge's floor: every row of the .hoc copied over the baseline's row of
# the same key with tag 1, file by file in name order (as the merge takes
# them); the files are in the baseline already.
cat >"$work/merge.sql" <<'EOF'
ATTACH 'out/team.hoc' AS hoc;
BEGIN;
INSERT OR REPLACE INTO DT_Suppression
  SELECT f.FR_Primary, s.SP_State, s.SP_Line, s.SP_Column, s.SP_Message, 1
  FROM hoc.RF_FileReg h JOIN hoc.DT_Suppression s ON s.SP_FileReg = h.FR_Primary
  JOIN main.RF_FileReg f ON f.FR_Name = h.FR_Name ORDER BY h.FR_Name;
COMMIT;
EOF

# merge_floor <tree>: md5sum of the reported files (the merge identifies
# every stored file again) and the rows copied into a copy of the baseline;
# prints nanoseconds.
merge_floor() {
  local tree="$1" t0 t1
  cp "$tree/base.sup" "$tree/floor-merged.db"
  t0=$(start)
  (cd "$tree" && md5_files && sqlite3 floor-merged.db <"$work/merge.sql")
  t1=$(now)
  echo $((t1 - t0))
}

# merge_run <tree>: sedimark merges out/team.hoc into a copy of the baseline
# (one source file names the output directory); prints nanoseconds.
merge_run() {
  cp "$1/base.sup" "$1/merged.sup"
  timed_merge "$1" merged.sup merge.out
}

# timed_sedimark <tree> <output> <what> <arguments...>: runs sedimark KVCPP
# with the arguments in the tree, its output in <output>; prints
# nanoseconds. Stops the script, naming <what>, when sedimark fails.
timed_sedimark() {
  local tree="$1" output="$2" what="$3" t0 t1 status=0
  shift 3
  t0=$(start)
  (cd "$tree" && "$sedimark" KVCPP "$@" >"$output" 2>&1) || status=$?
  t1=$(now)
  if [ "$status" -ne 0 ]; then
    echo "sedimark's $what failed with status $status:" >&2
    tail -20 "$tree/$output" >&2
    exit 1
  fi
  echo $((t1 - t0))
}

# timed_merge <tree> <baseline> <output> [options...]: sedimark merges the
# .hoc files of the output directory into <baseline> (one source file names
# the directory), its output in <output>; prints nanoseconds.
timed_merge() {
  local tree="$1" baseline="$2" output="$3"
  shift 3
  timed_sedimark "$tree" "$output" "merge into $baseline" -sop src -op out -sf "$baseline" -po baseline::GenFromHoc \
    "$@" "$(head -1 "$tree/files.lst")"
}

measure_merge() {  # measure_merge <tree>: sets merge_floor_ns merge_ns (medians)
  local tree="$1" i floors=() merges=()
  cp "$tree/base.sup" "$tree/out/team.hoc"
  for ((i = 0; i < rounds; i++)); do
    floors+=("$(merge_floor "$tree")")
    merges+=("$(merge_run "$tree")")
  done
  merge_floor_ns=$(median "${floors[@]}")
  merge_ns=$(median "${merges[@]}")
  # The same files, identifiers, rows, states and row order.
  if ! cmp -s <(sqlite3 "$tree/merged.sup" .dump) <(sqlite3 "$tree/floor-merged.db" .dump); then
    echo "sedimark's merge differs from the floor's in $tree:" >&2
    diff <(sqlite3 "$tree/merged.sup" .dump) <(sqlite3 "$tree/floor-merged.db" .dump) | head -10 >&2 || true
    exit 1
  fi
  rm -f "$tree/out/team.hoc"
}

# ---- The merge of 4 partial .hoc files -------------------------------------
# The sources split among 4 machines: each took a partial baseline of its
# quarter of the sources (out/partN.hoc, made by sedimark itself; a header
# included from two quarters is in both). sedimark merges the 4 into a copy
# of the whole baseline (every stored file identified again, every row of
# every .hoc written over), beside the floor: md5sum of the reported files
# plus the sqlite3 shell attaching each .hoc and running one INSERT OR
# REPLACE ... SELECT per .hoc, in one transaction; and again with its log
# written to a file. Both must leave the floor's .dump.

# make_partial_hocs <tree>: out/part1.hoc ... out/part4.hoc and merge4.sql.
make_partial_hocs() {
  local tree="$1" k status=0
  (cd "$tree" && split -n l/4 -d -a 1 files.lst quarter.) || exit 1
  for k in 1 2 3 4; do
    (cd "$tree" && "$sedimark" KVCPP -sop src -op out -sf "out/part$k.hoc" -list "quarter.$((k - 1))" \
      >part.out 2>&1) || status=$?
    if [ "$status" -ne 0 ]; then
      echo "sedimark failed making out/part$k.hoc with status $status:" >&2
      tail -20 "$tree/part.out" >&2
      exit 1
    fi
  done
  {
    for k in 1 2 3 4; do echo "ATTACH 'out/part$k.hoc' AS hoc$k;"; done
    echo "BEGIN;"
    for k in 1 2 3 4; do
      echo "INSERT OR REPLACE INTO DT_Suppression"
      echo "  SELECT f.FR_Primary, s.SP_State, s.SP_Line, s.SP_Column, s.SP_Message, 1"
      echo "  FROM hoc$k.RF_FileReg h JOIN hoc$k.DT_Suppression s ON s.SP_FileReg = h.FR_Primary"
      echo "  JOIN main.RF_FileReg f ON f.FR_Name = h.FR_Name ORDER BY h.FR_Name;"
    done
    echo "COMMIT;"
  } >"$tree/merge4.sql"
}

# merge4_floor <tree>: prints nanoseconds.
merge4_floor() {
  local tree="$1" t0 t1
  cp "$tree/base.sup" "$tree/floor-merged4.db"
  t0=$(start)
  (cd "$tree" && md5_files && sqlite3 floor-merged4.db <merge4.sql)
  t1=$(now)
  echo $((t1 - t0))
}

# merge4_run <tree> <plain|log>: sedimark merges the 4 .hoc files into a
# copy of the baseline, with its log in merge4.log for "log"; prints
# nanoseconds.
merge4_run() {
  local tree="$1" extra=()
  [ "$2" = log ] && extra=(-po baseline::log=merge4.log)
  cp "$tree/base.sup" "$tree/merged4-$2.sup"
  rm -f "$tree/merge4.log"
  timed_merge "$tree" "merged4-$2.sup" merge4.out "${extra[@]}"
}

# measure_merge4 <tree>: sets merge4_floor_ns merge4_ns merge4_log_ns
# (medians; the three are interleaved in every round).
measure_merge4() {
  local tree="$1" i kind floors=() merges=() logged=()
  make_partial_hocs "$tree"
  for ((i = 0; i < rounds; i++)); do
    floors+=("$(merge4_floor "$tree")")
    merges+=("$(merge4_run "$tree" plain)")
    logged+=("$(merge4_run "$tree" log)")
  done
  merge4_floor_ns=$(median "${floors[@]}")
  merge4_ns=$(median "${merges[@]}")
  merge4_log_ns=$(median "${logged[@]}")
  # The same files, identifiers, rows, states and row order.
  for kind in plain log; do
    if ! cmp -s <(sqlite3 "$tree/merged4-$kind.sup" .dump) <(sqlite3 "$tree/floor-merged4.db" .dump); then
      echo "sedimark's merge of 4 .hoc files ($kind) differs from the floor's in $tree:" >&2
      diff <(sqlite3 "$tree/merged4-$kind.sup" .dump) <(sqlite3 "$tree/floor-merged4.db" .dump) | head -10 >&2 || true
      exit 1
    fi
  done
  rm -f "$tree"/out/part?.hoc
}

# report_merge4 <source files>: prints the figures; false above a target.
report_merge4() {
  awk -v n="$1" -v rounds="$rounds" -v floor="$merge4_floor_ns" -v merge="$merge4_ns" -v logged="$merge4_log_ns" 'BEGIN {
  r = merge / floor; l = logged / merge
  printf "%d source files, merge of 4 partial .hoc files (medians of %d rounds):\n", n, rounds
  printf "  merge floor (md5sum + sqlite3)   %7.2f s\n", floor / 1e9
  printf "  sedimark, merge of 4 .hoc        %7.2f s   %.2f x floor (target 1.20)\n", merge / 1e9, r
  printf "  the same with its log to a file  %7.2f s   %+.1f%% (target +10%%)\n", logged / 1e9, (l - 1) * 100
  failed = 0
  if (r > 1.2) { print "FAIL: merge of 4 .hoc files above 1.2 x its floor"; failed = 1 }
  if (l > 1.1) { print "FAIL: the merge log adds more than 10%"; failed = 1 }
  exit failed
}'
}

if [ "${ONLY:-}" = merge4 ]; then
  mkdir "$work/t$count"
  echo "generating $count source files ..."
  "$gen" "$work/t$count" "$count"
  sedimark_run "$work/t$count" first >/dev/null
  find "$work/t$count/src" "$work/t$count/out" -type f -exec cat {} + >/dev/null
  measure_merge4 "$work/t$count"
  report_merge4 "$count"
  exit
fi
# ---- end of the merge of 4 partial .hoc files --------------------------------

# ---- The run after edits ----------------------------------------------------

# The diagnostics files name the sources by their absolute paths: the edits
# are made in the tree itself. "kept" holds the original sources (hard
# links), out.orig the original diagnostics files.

# edit_tree <tree> <share>: puts the share's edited sources and diagnostics
# files in place of the originals (those of an earlier share back first),
# and writes the diff pairs and the floor's import of the expected rows.
edit_tree() {
  local tree="$1" share="$2" f
  [ -d "$tree/kept" ] || cp -al "$tree/src" "$tree/kept"
  for f in $(cat "$tree"/edits/edited-*.lst); do
    cp --remove-destination "$tree/kept/${f#src/}" "$tree/$f"
    cp --remove-destination "$tree/out.orig/${f##*/}.err" "$tree/out/${f##*/}.err"
  done
  while read -r f; do
    cp --remove-destination "$tree/edits/$f" "$tree/$f"
    cp --remove-destination "$tree/edits/out/${f##*/}.err" "$tree/out/${f##*/}.err"
    echo "kept/${f#src/} $f"
  done <"$tree/edits/edited-$share.lst" >"$tree/pairs.lst"
  sed "s#rows.csv#edits/rows-$share.csv#" "$work/import.sql" >"$work/import-edits.sql"
}

# edit_floor <tree>: md5sum and the sqlite3 import of the expected rows over
# the edited tree, plus diff of each edited file against its original;
# prints nanoseconds.
edit_floor() {
  local tree="$1" t0 t1
  rm -f "$tree/edit-floor.db"
  t0=$(start)
  (cd "$tree" && md5_files && sqlite3 edit-floor.db <"$work/import-edits.sql" &&
    { xargs -n 2 diff <pairs.lst >/dev/null || true; })
  t1=$(now)
  echo $((t1 - t0))
}

# edit_run <tree> <log|nolog>: sedimark over the edited tree from a copy of
# the edit baseline; prints nanoseconds.
edit_run() {
  local tree="$1" extra=()
  [ "$2" = log ] && extra=(-po baseline::log=edit.log)
  cp "$tree/edit-base.sup" "$tree/edit.sup"
  timed_sedimark "$tree" run.out "run after edits" -sop src -op out -sf edit.sup -sdt "diff kept/%BB %BF" \
    "${extra[@]}" -list files.lst
}

# edit_check <tree>: sedimark's baseline holds the expected files,
# identifiers, rows and states.
edit_check() {
  local tree="$1" q
  q="SELECT FR_Name, FR_Ident, SP_Line, SP_Column, SP_Message, SP_State FROM DT_Suppression
     JOIN RF_FileReg ON SP_FileReg = FR_Primary ORDER BY FR_Name, SP_Line, SP_Column, SP_Message;"
  if ! cmp -s <(sqlite3 "$tree/edit.sup" "$q") <(sqlite3 "$tree/edit-floor.db" "$q"); then
    echo "sedimark's baseline after edits differs from the expected one in $tree:" >&2
    diff <(sqlite3 "$tree/edit.sup" "$q") <(sqlite3 "$tree/edit-floor.db" "$q") | head -10 >&2 || true
    exit 1
  fi
}

# measure_edits <tree> <share>: sets edit_floor_ns edit_ns edit_log_ns
# (medians).
measure_edits() {
  local tree="$1" i floors=() runs=() logged=()
  edit_tree "$tree" "$2"
  find "$tree/src" "$tree/out" "$tree/kept/" -type f -exec cat {} + >/dev/null
  for ((i = 0; i < rounds; i++)); do
    floors+=("$(edit_floor "$tree")")
    runs+=("$(edit_run "$tree" nolog)")
    [ "$i" -eq 0 ] && edit_check "$tree"
    logged+=("$(edit_run "$tree" log)")
  done
  edit_check "$tree"
  edit_floor_ns=$(median "${floors[@]}")
  edit_ns=$(median "${runs[@]}")
  edit_log_ns=$(median "${logged[@]}")
}

# edit_report <share> <floor> <run> <run with log>: prints the figures and
# fails above the targets.
edit_report() {
  awk -v share="$1" -v floor="$2" -v run="$3" -v logged="$4" 'BEGIN {
    r = run / floor; l = logged / run
    printf "  edits floor, %2d%% edited           %7.2f s\n", share, floor / 1e9
    printf "  sedimark after edits, %2d%%         %7.2f s   %.2f x floor (target 1.00)\n", share, run / 1e9, r
    printf "  the same with the log            %7.2f s   %+.0f%% (target +10%%)\n", logged / 1e9, (l - 1) * 100
    failed = 0
    if (r > 1.0) { printf "FAIL: run after edits (%d%%) above its floor\n", share; failed = 1 }
    if (l > 1.1) { printf "FAIL: the log adds more than 10%% to the run after edits (%d%%)\n", share; failed = 1 }
    exit failed
  }'
}

# edit_base <tree>: the baseline the runs after edits start from: the first
# baseline with a quarter of its rows made active.
edit_base() {
  cp "$1/base.sup" "$1/edit-base.sup"
  sqlite3 "$1/edit-base.sup" "UPDATE DT_Suppression SET SP_State = (SP_Line * 7 + SP_Message) % 4 = 0;"
}

if [ "${ONLY:-}" = edits ]; then
  mkdir "$work/t$count"
  echo "generating $count source files ..."
  "$gen" "$work/t$count" "$count"
  cp -a "$work/t$count/out" "$work/t$count/out.orig"
  sedimark_run "$work/t$count" first >/dev/null
  edit_base "$work/t$count"
  measure_edits "$work/t$count" 10
  edit10=("$edit_floor_ns" "$edit_ns" "$edit_log_ns")
  measure_edits "$work/t$count" 1
  echo "$count source files, the run after edits (medians of $rounds rounds):"
  failed=0
  edit_report 10 "${edit10[@]}" || failed=1
  edit_report 1 "$edit_floor_ns" "$edit_ns" "$edit_log_ns" || failed=1
  exit "$failed"
fi

# ---- The git recipe (IDENT=git) ---------------------------------------------
# The sources as a git working copy (all committed), identified by
# examples/git/git-ident.sh (a file's blob id) and, after edits, diffed by
# examples/git/git-diff-tool.sh against the baselined blob, each job with and
# without -updateerr. Each is set beside its floor: the same identifier
# commands run side by side, one per core (xargs -P), over the reported
# files, plus the floor of the same job with MD5 identifiers (md5sum and the
# sqlite3 import; after edits also diff of each edited file), plus, for a run
# with -updateerr, what the file system alone takes to copy and free the
# diagnostics files (cp -a, rm -rf, synced). Target: every job <= 1.2 x its
# floor.

git_ident="$root/examples/git/git-ident.sh"
git_diff="$root/examples/git/git-diff-tool.sh"
cores=$(nproc)

# git_commit <tree>: makes the source tree a git repository holding every
# source and header.
git_commit() {
  git -C "$1/src" init -q &&
    git -C "$1/src" add -A &&
    git -C "$1/src" -c user.name=bench -c user.email=bench@localhost commit -q -m sources
}

# ident_floor <tree>: the identifier command over every reported file, one
# per core at a time; prints nanoseconds.
ident_floor() {
  local tree="$1" t0 t1
  t0=$(start)
  (cd "$tree" && xargs -d '\n' -n1 -P"$cores" "$git_ident" <reported.lst >/dev/null)
  t1=$(now)
  echo $((t1 - t0))
}

# git_run <tree> <baseline> <plain|updateerr> <arguments...>: sedimark with
# the git identifiers into <baseline>; with -updateerr for "updateerr", the
# diagnostics files put back as they were afterwards; prints nanoseconds.
git_run() {
  local tree="$1" baseline="$2" kind="$3" extra=() r
  shift 3
  [ "$kind" = updateerr ] && { extra=(-updateerr); rm -rf "$tree/out.before"; cp -a "$tree/out" "$tree/out.before"; }
  r=$(timed_sedimark "$tree" run.out "git run ($kind)" -sop src -op out -sf "$baseline" -ident "$git_ident %BF" \
    "${extra[@]}" "$@" -list files.lst)
  if [ "$kind" = updateerr ]; then
    rm -rf "$tree/out"
    mv "$tree/out.before" "$tree/out"
  fi
  echo "$r"
}

# git_check <tree> <baseline> <expected database>: the same files, rows and
# states as expected, every file with a blob id.
git_check() {
  local q="SELECT FR_Name, SP_Line, SP_Column, SP_Message, SP_State FROM DT_Suppression
           JOIN RF_FileReg ON SP_FileReg = FR_Primary ORDER BY FR_Name, SP_Line, SP_Column, SP_Message;"
  if ! cmp -s <(sqlite3 "$1/$2" "$q") <(sqlite3 "$1/$3" "$q"); then
    echo "sedimark's baseline $2 with git identifiers differs from the expected one in $1:" >&2
    diff <(sqlite3 "$1/$2" "$q") <(sqlite3 "$1/$3" "$q") | head -10 >&2 || true
    exit 1
  fi
  if [ "$(sqlite3 "$1/$2" "SELECT count(*) FROM RF_FileReg WHERE length(FR_Ident) <> 40;")" != 0 ]; then
    echo "sedimark's baseline $2 holds files without a blob id in $1" >&2
    exit 1
  fi
}

# git_report <job> <run> <floor> <identifier floor>: one line; false above
# the target.
git_report() {
  awk -v job="$1" -v run="$2" -v floor="$3" -v ident="$4" 'BEGIN {
    r = run / floor
    printf "  %-36s %7.2f s   floor %7.2f s (identifiers %.2f s)   %.2f x floor (target 1.20)\n",
           job, run / 1e9, floor / 1e9, ident / 1e9, r
    if (r > 1.2) { printf "FAIL: %s above 1.2 x its floor\n", job; exit 1 }
  }'
}

if [ "${IDENT:-}" = git ]; then
  command -v git >/dev/null || { echo "git is not installed" >&2; exit 1; }
  tree="$work/t$count"
  mkdir "$tree"
  echo "generating $count source files ..."
  "$gen" "$tree" "$count"
  git_commit "$tree"
  cp -a "$tree/out" "$tree/out.orig"
  find "$tree/src" "$tree/out" -type f -exec cat {} + >/dev/null
  declare -A runs floors idents
  jobs=()
  # add_round <job> <run> <MD5 floor> <identifier floor> [<file system>]
  add_round() {
    [ -n "${runs[$1]+set}" ] || jobs+=("$1")
    runs[$1]+=" $2"; floors[$1]+=" $(($3 + $4 + ${5:-0}))"; idents[$1]+=" $4"
  }
  for ((i = 0; i < rounds; i++)); do
    f=$(floor "$tree"); id=$(ident_floor "$tree"); c=$(churn "$tree")
    rm -f "$tree/base.sup" "$tree/base-u.sup"
    add_round "first baseline" "$(git_run "$tree" base.sup plain)" "$f" "$id"
    add_round "first baseline, -updateerr" "$(git_run "$tree" base-u.sup updateerr)" "$f" "$id" "$c"
    add_round "unchanged tree again" "$(git_run "$tree" base.sup plain)" "$f" "$id"
    cp "$tree/base.sup" "$tree/again-u.sup"
    add_round "unchanged tree again, -updateerr" "$(git_run "$tree" again-u.sup updateerr)" "$f" "$id" "$c"
  done
  git_check "$tree" base.sup floor.db
  git_check "$tree" base-u.sup floor.db
  edit_base "$tree"
  for share in 10 1; do
    edit_tree "$tree" "$share"
    find "$tree/src" "$tree/out" "$tree/kept/" -type f -exec cat {} + >/dev/null
    for ((i = 0; i < rounds; i++)); do
      f=$(edit_floor "$tree"); id=$(ident_floor "$tree"); c=$(churn "$tree")
      cp "$tree/edit-base.sup" "$tree/git-edit.sup"
      add_round "after edits, $share% edited" "$(git_run "$tree" git-edit.sup plain -sdt "$git_diff %BT %BF")" "$f" "$id"
      cp "$tree/edit-base.sup" "$tree/git-edit-u.sup"
      add_round "after edits, $share% edited, -updateerr" \
        "$(git_run "$tree" git-edit-u.sup updateerr -sdt "$git_diff %BT %BF")" "$f" "$id" "$c"
    done
    git_check "$tree" git-edit.sup edit-floor.db
    git_check "$tree" git-edit-u.sup edit-floor.db
  done
  echo "$count source files, the git recipe (medians of $rounds rounds):"
  failed=0
  for job in "${jobs[@]}"; do
    # shellcheck disable=SC2086
    git_report "$job" "$(median ${runs[$job]})" "$(median ${floors[$job]})" "$(median ${idents[$job]})" || failed=1
  done
  exit "$failed"
fi
# ---- end of the git recipe ---------------------------------------------------

# check <tree>: sedimark's baseline holds what the floor imported.
check() {
  local tree="$1" ours theirs
  ours=$(sqlite3 "$tree/base.sup" "SELECT count(*), sum(SP_Line), sum(SP_Message) FROM DT_Suppression;
                                   SELECT count(*) FROM RF_FileReg;
                                   SELECT group_concat(FR_Name || ' ' || FR_Ident, ',') FROM (SELECT * FROM RF_FileReg ORDER BY FR_Name);")
  theirs=$(sqlite3 "$tree/floor.db" "SELECT count(*), sum(SP_Line), sum(SP_Message) FROM DT_Suppression;
                                     SELECT count(*) FROM RF_FileReg;
                                     SELECT group_concat(FR_Name || ' ' || FR_Ident, ',') FROM (SELECT * FROM RF_FileReg ORDER BY FR_Name);")
  if [ "$ours" != "$theirs" ]; then
    echo "sedimark's baseline differs from the floor's import in $tree:" >&2
    diff <(echo "$ours" | head -2) <(echo "$theirs" | head -2) >&2 || true
    exit 1
  fi
}

for n in "$small" "$count"; do
  mkdir "$work/t$n"
  echo "generating $n source files ..."
  "$gen" "$work/t$n" "$n"
done

measure "$work/t$small"
check "$work/t$small"
small_kb=$((first_kb > again_kb ? first_kb : again_kb))
measure "$work/t$count"
check "$work/t$count"
measure_merge "$work/t$count"
measure_merge4 "$work/t$count"
edit_base "$work/t$count"
reported_small=$(wc -l <"$work/t$small/reported.lst")
reported_count=$(wc -l <"$work/t$count/reported.lst")
measure_edits "$work/t$count" 10
edit10=("$edit_floor_ns" "$edit_ns" "$edit_log_ns")
measure_edits "$work/t$count" 1
edit1=("$edit_floor_ns" "$edit_ns" "$edit_log_ns")

failed=0
awk -v n="$count" -v small="$small" -v rounds="$rounds" -v floor="$floor_ns" -v first="$first_ns" \
    -v again="$again_ns" -v first_kb="$first_kb" -v again_kb="$again_kb" -v small_kb="$small_kb" \
    -v mfloor="$merge_floor_ns" -v merge="$merge_ns" -v update="$update_ns" -v update_kb="$update_kb" \
    -v churn="$churn_ns" \
    -v files_small="$reported_small" -v files="$reported_count" 'BEGIN {
  peak = first_kb > again_kb ? first_kb : again_kb
  r1 = first / floor; r2 = again / floor; r3 = merge / mfloor; growth = peak / small_kb
  printf "%d source files (medians of %d rounds):\n", n, rounds
  printf "  floor (md5sum + sqlite3 import)  %7.2f s\n", floor / 1e9
  printf "  sedimark, first baseline         %7.2f s   %.2f x floor (target 1.00)   peak %.1f MiB\n", first / 1e9, r1, first_kb / 1024
  printf "  sedimark, unchanged tree again   %7.2f s   %.2f x floor (target 1.00)   peak %.1f MiB\n", again / 1e9, r2, again_kb / 1024
  printf "  merge floor (md5sum + sqlite3)   %7.2f s\n", mfloor / 1e9
  printf "  sedimark, merge of the .hoc      %7.2f s   %.2f x floor (target 1.30)\n", merge / 1e9, r3
  r4 = update / first; m4 = update_kb / first_kb
  printf "  sedimark, first with -updateerr  %7.2f s   %.2f x first   peak %.1f MiB (%+.0f%%, target +20%%)\n", update / 1e9, r4, update_kb / 1024, (m4 - 1) * 100
  printf "  -updateerr adds %.2f s; the file system alone takes %.2f s to copy and free the diagnostics files (cp -a, rm -rf, synced; target: no more than that)\n", (update - first) / 1e9, churn / 1e9
  printf "  peak memory %.1f MiB at %d files, %.1f MiB at %d files: %+.0f%% (targets 100 MiB, +20%% from 1,000 to 10,000)\n",
         peak / 1024, n, small_kb / 1024, small, (growth - 1) * 100
  per_file = (peak - small_kb) * 1024 / (files - files_small)
  printf "  memory per reported file from %d to %d reported files: %.0f bytes (target 300)\n", files_small, files, per_file
  failed = 0
  if (r1 > 1.0) { print "FAIL: first baseline above the floor"; failed = 1 }
  if (r2 > 1.0) { print "FAIL: second run above the floor"; failed = 1 }
  if (r3 > 1.3) { print "FAIL: merge above 1.3 x its floor"; failed = 1 }
  if (peak > 100 * 1024) { print "FAIL: peak memory above 100 MiB"; failed = 1 }
  if (small == 1000 && growth > 1.2) { print "FAIL: peak memory grows more than 20%"; failed = 1 }
  if (per_file > 300) { print "FAIL: more than 300 bytes per reported file"; failed = 1 }
  if (update - first > churn) { print "FAIL: -updateerr adds more than the file system takes to copy and free the diagnostics files"; failed = 1 }
  if (m4 > 1.2) { print "FAIL: -updateerr peak memory more than +20%"; failed = 1 }
  exit failed
}' || failed=1
edit_report 10 "${edit10[@]}" || failed=1
edit_report 1 "${edit1[@]}" || failed=1
report_merge4 "$count" || failed=1
exit "$failed"
