#!/usr/bin/env bash
# Shift_JIS -> EUC-JP on a 100 MiB file: our converter (sjis2euc_bench)
# against `iconv -f CP932 -t EUC-JP-MS`, side by side, best of 3 runs each.
# Fails when ours takes more than twice iconv's time or when the outputs
# differ. The text uses JIS X 0208 rows, half-width katakana and ASCII,
# which both sides map the same way.
#
# Usage: bench/sjis_to_euc_bench.sh [MiB, default 100]
set -euo pipefail
. "$(dirname "$0")/build.sh"
bench_build_targets sjis2euc_bench
bench=$bench_build/bench/sjis2euc_bench
size_mib=${1:-100}

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A Shift_JIS seed of mixed lines, repeated up to the size.
python3 - "$work/input.sjis" "$size_mib" <<'PY'
import random, sys
path, size = sys.argv[1], int(sys.argv[2]) * 1024 * 1024
rng = random.Random(4711)
cells = []
for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xEB)):
    if lead == 0x87:          # NEC row 13: iconv folds its duplicates
        continue
    for trail in range(0x40, 0xFD):
        if trail == 0x7F:
            continue
        b = bytes([lead, trail])
        try:
            b.decode("cp932")
        except UnicodeDecodeError:
            continue
        cells.append(b)
kana = [bytes([k]) for k in range(0xA1, 0xE0)]
ascii_words = [w.encode() for w in "int main return the value of file line error static void".split()]
seed = bytearray()
while len(seed) < 4 * 1024 * 1024:
    parts = []
    for _ in range(rng.randint(4, 20)):
        r = rng.random()
        if r < 0.6:
            parts.append(b"".join(rng.choice(cells) for _ in range(rng.randint(1, 8))))
        elif r < 0.7:
            parts.append(b"".join(rng.choice(kana) for _ in range(rng.randint(1, 6))))
        else:
            parts.append(rng.choice(ascii_words))
    seed += b" ".join(parts) + b"\n"
with open(path, "wb") as f:
    written = 0
    while written < size:
        chunk = seed[: size - written]
        f.write(chunk)
        written += len(chunk)
PY

best() {  # best wall time of 3 runs of the command, in seconds
    local best_time="" t start end
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        "$@"
        end=$(date +%s.%N)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
        if [ -z "$best_time" ] || awk -v t="$t" -v b="$best_time" 'BEGIN { exit !(t < b) }'; then
            best_time=$t
        fi
    done
    printf '%.3f' "$best_time"
}

ours=$(best "$bench" "$work/input.sjis" "$work/ours.euc")
theirs=$(best sh -c "iconv -f CP932 -t EUC-JP-MS '$work/input.sjis' > '$work/iconv.euc'")
ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')

printf '%-40s %10s\n' "Shift_JIS -> EUC, ${size_mib} MiB" "best of 3"
printf '%-40s %9ss\n' "sjis2euc_bench (ours)" "$ours"
printf '%-40s %9ss\n' "iconv -f CP932 -t EUC-JP-MS" "$theirs"
printf '%-40s %10s\n' "ratio ours / iconv (limit 2)" "$ratio"

if ! cmp -s "$work/ours.euc" "$work/iconv.euc"; then
    echo "FAIL: outputs differ" >&2
    exit 1
fi
echo "outputs identical"
if awk -v r="$ratio" 'BEGIN { exit !(r > 2) }'; then
    echo "FAIL: ratio above 2" >&2
    exit 1
fi
