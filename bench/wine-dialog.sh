#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# The Win32 dialog under Wine against zendrel-scan.exe under Wine, on the same
# synthetic million-file tree: one Enumerate, recursive with full paths, from
# the click to the rows shown, beside the CLI's whole run. Wine is not
# Windows: the figures are for reference only, see bench/README.md.
#   bench/wine-dialog.sh BUILD_DIR WIN_BUILD_DIR
# Environment, all optional:
#   ZENDREL_BENCH_DIR    scratch directory for the tree (/tmp/zendrel-bench-tree)
#   ZENDREL_BENCH_FILES  files in the tree (1000000)
#   ZENDREL_BENCH_DIRS   directories in the tree (100000)
#   ZENDREL_BENCH_RUNS   timed runs of each (3)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(cd "${1:?usage: bench/wine-dialog.sh BUILD_DIR WIN_BUILD_DIR}/bin" && pwd)
winbuild=$(cd "${2:?usage: bench/wine-dialog.sh BUILD_DIR WIN_BUILD_DIR}" && pwd)
scratch=${ZENDREL_BENCH_DIR:-/tmp/zendrel-bench-tree}
files=${ZENDREL_BENCH_FILES:-1000000}
dirs=${ZENDREL_BENCH_DIRS:-100000}
runs=${ZENDREL_BENCH_RUNS:-3}
tree=$scratch/tree-$files-$dirs
dialog=$winbuild/bin/dialog_bench_win32.exe
exe=$winbuild/bin/zendrel-scan.exe
run=$root/scripts/wine-run.sh
prefix=$winbuild/wineprefix
. "$root/scripts/wine-session.sh"
. "$root/bench/tree.sh"

if [ -z "${DISPLAY:-}" ] && [ -z "${ZENDREL_BENCH_INNER:-}" ]; then
    ZENDREL_BENCH_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
for tool in "$bin/gen_tree" "$dialog" "$exe"; do
    [ -x "$tool" ] || { echo "wine-dialog.sh: $tool is missing; build first" >&2; exit 1; }
done

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -r), $(wine_version)"
mkdir -p "$scratch"
trap wine_session_stop EXIT
wine_session_start "$prefix"

bench_tree "$bin" "$tree" "$files" "$dirs"
wintree=$(wine_path "$tree")

now() { date +%s.%N; }
dialog_total=0
scan_total=0
for i in $(seq "$runs"); do
    line=$("$run" "$prefix" "$dialog" "$wintree")
    echo "   dialog run $i: $line"
    seconds=${line#seconds=}
    dialog_total=$(awk -v a="$dialog_total" -v b="${seconds%% *}" 'BEGIN { print a + b }')
    start=$(now)
    count=$("$run" "$prefix" "$exe" -r -f "$wintree" | wc -l)
    scan=$(awk -v a="$start" -v b="$(now)" 'BEGIN { print b - a }')
    echo "   zendrel-scan.exe run $i: $scan s, $count lines"
    scan_total=$(awk -v a="$scan_total" -v b="$scan" 'BEGIN { print a + b }')
done
awk -v d="$dialog_total" -v s="$scan_total" -v n="$runs" 'BEGIN {
    printf "== Win32 dialog, click to rows shown / zendrel-scan.exe = %.2f (%.2f s / %.2f s, mean of %d)\n",
           d / s, d / n, s / n, n
}'
