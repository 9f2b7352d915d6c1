#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Runs each fuzz target of a fuzz build for a while and reports what it did.
#   scripts/fuzz.sh BUILD_DIR [SECONDS]     (SECONDS defaults to 600 per target)
# FUZZ_WORKERS sets how many processes fuzz each target (default: half the
# cores, at most 6). Every target starts from a scratch copy of its seeds and
# kept crash inputs under BUILD_DIR/fuzz/long/, so the repository is only read.
# Prints, per target, the executions of all its workers and any crash input.
# Exits 1 when a target crashed.
set -euo pipefail

build=${1:?usage: scripts/fuzz.sh BUILD_DIR [SECONDS]}
seconds=${2:-600}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$build" && pwd)
cores=$(nproc)
workers=${FUZZ_WORKERS:-$(( cores / 2 < 1 ? 1 : (cores / 2 > 6 ? 6 : cores / 2) ))}

status=0
summary=()
for source in "$root"/fuzz/fuzz_*.cpp; do
    target=$(basename "$source" .cpp)
    name=${target#fuzz_}
    binary=$build/bin/$target
    [ -x "$binary" ] || { echo "fuzz: $binary is missing; build $build first" >&2; exit 2; }

    work=$build/fuzz/long/$name
    rm -rf "$work"
    mkdir -p "$work/corpus" "$work/artifacts" "$work/logs"
    cp -r "$root/fuzz/corpus/$name/." "$work/corpus/"
    [ -d "$root/fuzz/regressions/$name" ] && cp -r "$root/fuzz/regressions/$name/." "$work/corpus/"

    echo "fuzz: $name for ${seconds}s with $workers workers"
    # libFuzzer writes fuzz-<job>.log into its working directory.
    (cd "$work/logs" &&
        "$binary" -jobs="$workers" -workers="$workers" -max_total_time="$seconds" \
            -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
            -artifact_prefix="$work/artifacts/" "$work/corpus" >/dev/null 2>&1) || true

    runs=$(cat "$work"/logs/fuzz-*.log 2>/dev/null |
        awk '/^stat::number_of_executed_units:/ { sum += $NF } END { print sum + 0 }')
    crashes=$(find "$work/artifacts" -type f | sort)
    if [ -n "$crashes" ]; then
        status=1
        summary+=("$name: $runs executions, CRASH: $(echo "$crashes" | tr '\n' ' ')")
    else
        summary+=("$name: $runs executions, no crash ($(find "$work/corpus" -type f | wc -l) corpus inputs)")
    fi
done

echo
echo "fuzz results (${seconds}s per target, $workers workers each):"
printf '  %s\n' "${summary[@]}"
[ $status -eq 0 ] || echo "fuzz: keep each crash input in fuzz/regressions/<target>/ once mended" >&2
exit $status
