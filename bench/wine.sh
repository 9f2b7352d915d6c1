#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# zendrel-scan.exe under Wine against the floor of a Windows walk, a bare
# FindFirstFileExW walk of the same tree (bench/win32/bare_walk_win32.cpp),
# and against the Linux build of zendrel-scan, on the same synthetic tree
# (make bench-windows builds both first). Wine is not Windows: the figures
# are for reference only, see bench/README.md.
#   bench/wine.sh BUILD_DIR WIN_BUILD_DIR
# Environment, all optional, as for bench/run.sh:
#   ZENDREL_BENCH_DIR    scratch directory for the tree (/tmp/zendrel-bench-tree)
#   ZENDREL_BENCH_FILES  files in the tree (100000)
#   ZENDREL_BENCH_DIRS   directories in the tree (10000)
#   ZENDREL_BENCH_RUNS   timed runs per command (10)
#   ZENDREL_BENCH_ROUNDS interleaved rounds of the walk against the bare walks (11)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?usage: bench/wine.sh BUILD_DIR WIN_BUILD_DIR}/bin" && pwd)
winbuild=$(cd "${2:?usage: bench/wine.sh BUILD_DIR WIN_BUILD_DIR}" && pwd)
scratch=${ZENDREL_BENCH_DIR:-/tmp/zendrel-bench-tree}
files=${ZENDREL_BENCH_FILES:-100000}
dirs=${ZENDREL_BENCH_DIRS:-10000}
runs=${ZENDREL_BENCH_RUNS:-10}
rounds=${ZENDREL_BENCH_ROUNDS:-11}
tree=$scratch/tree-$files-$dirs
scan=$bin/zendrel-scan
exe=$winbuild/bin/zendrel-scan.exe
bare=$winbuild/bin/bare_walk_win32.exe
run=$root/scripts/wine-run.sh
prefix=$winbuild/wineprefix
. "$root/scripts/wine-session.sh"
. "$root/bench/tree.sh"

command -v hyperfine >/dev/null || { echo "wine.sh: hyperfine is missing (make bench installs it)" >&2; exit 1; }
for tool in "$scan" "$bin/gen_tree" "$exe" "$bare"; do
    [ -x "$tool" ] || { echo "wine.sh: $tool is missing; build first" >&2; exit 1; }
done

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -r), $(wine_version)"
mkdir -p "$scratch"
out=$(mktemp -d "$scratch/wine.XXXXXX")
trap 'rm -rf -- "$out"; wine_session_stop' EXIT
wine_session_start "$prefix"

bench_tree "$bin" "$tree" "$files" "$dirs"
wintree=$(wine_path "$tree")

echo "== same files?"
"$scan" -r -f -0 "$tree" | sort -z >"$out/linux"
"$run" "$prefix" "$exe" -r -f -0 "$wintree" | tr '\\' '/' | sed -z 's|^Z:||' | sort -z >"$out/wine"
if cmp -s "$out/linux" "$out/wine"; then
    echo "   same set: $(tr -cd '\0' <"$out/linux" | wc -c) files"
else
    echo "   DIFFERENT: Linux lists $(tr -cd '\0' <"$out/linux" | wc -c) files, Wine $(tr -cd '\0' <"$out/wine" | wc -c)"
    exit 1
fi
for walk in find idboth; do
    counted=$("$run" "$prefix" "$bare" "$walk" "$wintree" | tr -d '\r')
    if [ "$counted" != "$(tr -cd '\0' <"$out/linux" | wc -c)" ]; then
        echo "   DIFFERENT: the bare $walk walk counts $counted files"
        exit 1
    fi
done

echo "== timing: full listing, recursive with full paths"
hyperfine -N --warmup 2 --runs "$runs" --export-csv "$out/times.csv" \
    -n linux "$scan -r -f $tree" \
    -n wine "$run $prefix $exe -r -f '$wintree'" \
    -n linux-j1 "$scan -j1 -r -f $tree" \
    -n wine-j1 "$run $prefix $exe -j1 -r -f '$wintree'" \
    -n wine-start "$run $prefix $exe --version"
mean() { awk -F, -v name="$1" 'NR > 1 && $1 == name { print $2 }' "$out/times.csv"; }
awk -v w="$(mean wine)" -v l="$(mean linux)" -v s="$(mean wine-start)" 'BEGIN {
    printf "== zendrel-scan.exe under Wine / zendrel-scan on Linux = %.2f (%.3f s / %.3f s)\n", w / l, w, l
    printf "   without Wine'\''s start-up (%.3f s): %.2f\n", s, (w - s) / l
}'
awk -v w="$(mean wine-j1)" -v l="$(mean linux-j1)" 'BEGIN {
    printf "== with one thread (-j1) each: %.2f (%.3f s / %.3f s)\n", w / l, w, l
}'

# The walk against its floor, interleaved: round after round each command
# once, so that the load of other programs falls on all alike; medians.
echo "== the walk against a bare walk: $rounds interleaved rounds"
walk() {
    case $1 in
    bare-find) "$run" "$prefix" "$bare" find "$wintree" ;;
    bare-idboth) "$run" "$prefix" "$bare" idboth "$wintree" ;;
    wine-j1) "$run" "$prefix" "$exe" -j1 -r -f "$wintree" ;;
    wine) "$run" "$prefix" "$exe" -r -f "$wintree" ;;
    esac
}
walks=(bare-find bare-idboth wine-j1 wine)
TIMEFORMAT=%3R
for ((round = 0; round <= rounds; ++round)); do
    for name in "${walks[@]}"; do
        t=$( { time walk "$name" >/dev/null 2>&1; } 2>&1)
        # Round 0 only warms up.
        [ "$round" = 0 ] || echo "$name $t" >>"$out/walks.times"
    done
done
median() {
    awk -v name="$1" '$1 == name { print $2 }' "$out/walks.times" | sort -n |
        awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
awk -v j1="$(median wine-j1)" -v w="$(median wine)" -v f="$(median bare-find)" \
    -v i="$(median bare-idboth)" -v s="$(mean wine-start)" 'BEGIN {
    printf "== zendrel-scan.exe -j1 / a bare FindFirstFileExW walk = %.2f (%.3f s / %.3f s; target <= 1.0)\n", j1 / f, j1, f
    printf "   default threads: %.2f (%.3f s / %.3f s)\n", w / f, w, f
    printf "   a bare FileIdBothDirectoryInfo walk: %.2f (%.3f s / %.3f s)\n", i / f, i, f
    printf "   without Wine'\''s start-up (%.3f s): -j1 %.2f, default threads %.2f\n", s, (j1 - s) / (f - s), (w - s) / (f - s)
}'
