#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Runs the benchmarks of bench/README.md on the binaries of an existing build
# (make bench builds first) and prints the figures as ratios.
#   bench/run.sh BUILD_DIR
# Environment, all optional:
#   ZENDREL_BENCH_DIR    scratch directory for the tree (/tmp/zendrel-bench-tree)
#   ZENDREL_BENCH_FILES  files in the tree (1000000)
#   ZENDREL_BENCH_DIRS   directories in the tree (100000)
#   ZENDREL_BENCH_RUNS   timed runs per command (10)
#   ZENDREL_BENCH_SKIP   words to leave out: matcher alloc full filtered dialog longline
#                        stream threads pinned cold depth mirror requests
#   ZENDREL_BENCH_DEPTHS levels of the chains the depth rows walk (5000 10000 20000 100000)
#   ZENDREL_BENCH_MIRROR_ROUNDS  interleaved rounds on the slow mirror (3)
#   ZENDREL_BENCH_ROUNDS interleaved rounds of the thread comparisons (11)
#   ZENDREL_BENCH_PREVIOUS  a zendrel-scan built before the walk had threads, for
#                        the --threads 1 row (left out when unset)
#   ZENDREL_BENCH_ALSO_J thread counts to time beside the default, e.g. "12"
#                        (each a row "-j N" of the thread comparisons)
set -euo pipefail

build=${1:?usage: bench/run.sh BUILD_DIR}
bin=$(cd "$build/bin" && pwd)
scratch=${ZENDREL_BENCH_DIR:-/tmp/zendrel-bench-tree}
files=${ZENDREL_BENCH_FILES:-1000000}
dirs=${ZENDREL_BENCH_DIRS:-100000}
runs=${ZENDREL_BENCH_RUNS:-10}
rounds=${ZENDREL_BENCH_ROUNDS:-11}
mirror_rounds=${ZENDREL_BENCH_MIRROR_ROUNDS:-3}
previous=${ZENDREL_BENCH_PREVIOUS:-}
read -r -a also_j <<<"${ZENDREL_BENCH_ALSO_J:-}"
skip=" ${ZENDREL_BENCH_SKIP:-} "
tree=$scratch/tree-$files-$dirs
scan=$bin/zendrel-scan

for tool in hyperfine bfs find /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "run.sh: $tool is missing (make bench installs it)" >&2; exit 1; }
done
for tool in zendrel-scan bare_walk gen_tree first_line matcher_bench alloc_bench; do
    [ -x "$bin/$tool" ] || { echo "run.sh: $bin/$tool is missing; build first" >&2; exit 1; }
done
wanted() { [[ $skip != *" $1 "* ]]; }

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(uname -r)"

# Other programs load the machine too: each section's summary says how much,
# by the load average over the last minute at its start and its end.
load() { cut -d' ' -f1 /proc/loadavg; }

if wanted matcher; then
    echo "== MatchWildcard against fnmatch"
    "$bin/matcher_bench" --benchmark_counters_tabular=false
fi

# The hand-made stores against the standard library's: each row in a process
# of its own, as the heap that one row leaves behind favours the next.
if wanted alloc; then
    echo "== the stores against their candidates (a process per row)"
    "$bin/alloc_bench" --benchmark_list_tests | while read -r row; do
        "$bin/alloc_bench" --benchmark_filter="^$row\$" --benchmark_repetitions=3 \
            --benchmark_report_aggregates_only=true 2>/dev/null | grep '_median '
    done
fi

# The sorted listings are large, and another run may share the scratch
# directory, so each run keeps its own and removes them at the end.
mkdir -p "$scratch"
out=$(mktemp -d "$scratch/results.XXXXXX")
trap 'rm -rf -- "$out"' EXIT
# The million-file tree, for the sections that walk it.
needs_tree=0
for section in full filtered dialog stream threads pinned cold; do
    wanted "$section" && needs_tree=1
done
if [ "$needs_tree" = 1 ]; then
    # A tree left half-written by an interrupted run has no marker: start again.
    if [ -d "$tree" ] && [ ! -e "$tree.done" ]; then
        echo "== removing the incomplete tree $tree"
        rm -rf -- "$tree"
    fi
    "$bin/gen_tree" "$tree" "$files" "$dirs"

    echo "== warming the cache"
    "$bin/bare_walk" "$tree" >/dev/null
    find "$tree" >/dev/null
fi

q() { printf '%q' "$1"; }

# Lists of the same files in different orders: compare them as sorted sets.
# Usage: same_set NAME_A FILE_A NAME_B FILE_B
same_set() {
    if cmp -s "$2" "$4"; then
        echo "   same set: $1 and $3 ($(tr -cd '\0' <"$2" | wc -c) files)"
        return 0
    fi
    echo "   DIFFERENT: $1 lists $(tr -cd '\0' <"$2" | wc -c) files, $3 $(tr -cd '\0' <"$4" | wc -c)"
    echo "   only in $1:"; comm -z -23 "$2" "$4" | head -z -n 5 | tr '\0' '\n' | sed 's/^/     /'
    echo "   only in $3:"; comm -z -13 "$2" "$4" | head -z -n 5 | tr '\0' '\n' | sed 's/^/     /'
    return 1
}

# Peak resident set of one run, in MB, its output discarded.
peak_mb() {
    /usr/bin/time -f '%M' -o "$out/rss" "$@" >/dev/null
    awk '{ printf "%.1f", $1 / 1024 }' "$out/rss"
}

# The mean (or with a third argument "median" or "min") wall time, in
# seconds, of NAME in a hyperfine CSV export.
time_of() {
    local column=2
    case ${3:-mean} in median) column=4 ;; min) column=7 ;; esac
    awk -F, -v name="$2" -v column="$column" 'NR > 1 && $1 == name { print $column }' "$1"
}

# "A / B = mean ratio (median ..., min ...)" for NAME_A and NAME_B of a CSV.
ratios() {
    local csv=$1 a=$2 b=$3
    printf '%s / %s = %s (median %s, min %s)' "$a" "$b" \
        "$(ratio "$(time_of "$csv" "$a")" "$(time_of "$csv" "$b")")" \
        "$(ratio "$(time_of "$csv" "$a" median)" "$(time_of "$csv" "$b" median)")" \
        "$(ratio "$(time_of "$csv" "$a" min)" "$(time_of "$csv" "$b" min)")"
}

ratio() {
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

# Splits NAME COMMAND... -- NAME COMMAND... into the caller's arrays names
# and commands, each command quoted for eval.
split_commands() {
    while [ $# -gt 0 ]; do
        local name=$1 cmd=()
        shift
        while [ $# -gt 0 ] && [ "$1" != -- ]; do cmd+=("$(q "$1")"); shift; done
        [ $# -gt 0 ] && shift
        names+=("$name")
        commands+=("${cmd[*]}")
    done
}

# Usage: compare LABEL -- NAME COMMAND... -- NAME COMMAND... ; times the
# commands in one hyperfine run (into $out/LABEL.csv), then takes the peak
# memory of each into peak[LABEL/NAME].
compare() {
    local label=$1
    shift 2
    local names=() commands=() args=() i
    split_commands "$@"
    for i in "${!names[@]}"; do args+=(-n "${names[i]}" "${commands[i]}"); done

    echo "== $label: timing"
    hyperfine -N --warmup 2 --runs "$runs" --export-csv "$out/$label.csv" "${args[@]}"

    echo "== $label: peak memory"
    local i
    for i in "${!names[@]}"; do
        local -a cmd
        eval "cmd=(${commands[i]})" # quoted word by word above
        peak[$label/${names[i]}]=$(peak_mb "${cmd[@]}")
        printf '   %-14s %8s MB\n' "${names[i]}" "${peak[$label/${names[i]}]}"
    done
}

failed=0
summary=()
declare -A peak=()

# Usage: report LABEL ; the ratios of zendrel-scan to each other tool: of the
# means, and of the medians and the fastest runs, which other load on the
# machine disturbs less.
report() {
    local label=$1 csv=$out/$1.csv
    summary+=("$label: zendrel-scan $(printf '%.3f' "$(time_of "$csv" zendrel-scan)") s, peak ${peak[$label/zendrel-scan]} MB")
    for other in bfs find bare_walk; do
        [ -n "$(time_of "$csv" "$other")" ] || continue
        summary+=("   $(ratios "$csv" zendrel-scan "$other")")
    done
}

if wanted full; then
    echo "== full listing: same files?"
    "$scan" -r -f -0 "$tree" | sort -z >"$out/full.scan"
    find "$tree" -type f -print0 | sort -z >"$out/full.find"
    bfs "$tree" -type f -print0 | sort -z >"$out/full.bfs"
    same_set zendrel-scan "$out/full.scan" find "$out/full.find" || failed=1
    same_set zendrel-scan "$out/full.scan" bfs "$out/full.bfs" || failed=1
    counted=$("$bin/bare_walk" "$tree")
    listed=$(tr -cd '\0' <"$out/full.scan" | wc -c)
    if [ "$counted" = "$listed" ]; then
        echo "   same count: zendrel-scan and bare_walk ($counted files)"
    else
        echo "   DIFFERENT: zendrel-scan lists $listed files, bare_walk counts $counted"
        failed=1
    fi

    compare full -- \
        zendrel-scan "$scan" -r -f "$tree" -- \
        find find "$tree" -type f -- \
        bfs bfs "$tree" -type f -- \
        bare_walk "$bin/bare_walk" "$tree"
    report full
fi

if wanted filtered; then
    # find's equivalent of --exclude-dirs '.svn;obj' --include-files '*.cpp;*.h':
    # the start directory's own name is never tested, hence -mindepth 1.
    prune=(-mindepth 1 -type d '(' -name .svn -o -name obj ')' -prune -o
           -type f '(' -name '*.cpp' -o -name '*.h' ')')
    echo "== filtered listing: same files?"
    "$scan" -r -f -0 --exclude-dirs '.svn;obj' --include-files '*.cpp;*.h' "$tree" |
        sort -z >"$out/filtered.scan"
    find "$tree" "${prune[@]}" -print0 | sort -z >"$out/filtered.find"
    bfs "$tree" "${prune[@]}" -print0 | sort -z >"$out/filtered.bfs"
    same_set zendrel-scan "$out/filtered.scan" find "$out/filtered.find" || failed=1
    same_set zendrel-scan "$out/filtered.scan" bfs "$out/filtered.bfs" || failed=1

    compare filtered -- \
        zendrel-scan "$scan" -r -f --exclude-dirs '.svn;obj' --include-files '*.cpp;*.h' "$tree" -- \
        find find "$tree" "${prune[@]}" -print -- \
        bfs bfs "$tree" "${prune[@]}" -print -- \
        bare_walk "$bin/bare_walk" "$tree"
    report filtered
fi

# The dialog: one Enumerate (recursive, full paths) through the real dialog,
# offscreen. Each run appends its click-to-shown time to a log; the target
# compares that time with the whole zendrel-scan -r -f process.
if wanted dialog && [ -x "$bin/dialog_bench" ]; then
    # Qt wants a private runtime directory and warns on every start without one.
    if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
        export XDG_RUNTIME_DIR=$out/runtime
        mkdir -m 700 "$XDG_RUNTIME_DIR"
    fi
    log=$out/dialog.log
    : >"$log"
    compare dialog -- \
        zendrel-scan "$scan" -r -f "$tree" -- \
        dialog "$bin/dialog_bench" "$tree" "$log"
    # The log holds the two warm-up runs, the timed ones, then the one that
    # measured memory.
    clicks=$(awk -v runs="$runs" 'NR > 2 && NR <= runs + 2 {
        sub(/^seconds=/, "", $1); print $1 }' "$log" | sort -n)
    click_mean=$(awk '{ sum += $1 } END { printf "%.3f", sum / NR }' <<<"$clicks")
    click_median=$(awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }' <<<"$clicks")
    echo "   click to shown: mean $click_mean s, median $click_median s"
    if ! awk -v want="$("$bin/bare_walk" "$tree")" '$2 != "rows=" want { bad = 1 } END { exit bad }' "$log"; then
        echo "   DIFFERENT: the dialog did not show every file:"; sort -u -k2,3 "$log" | sed 's/^/     /'
        failed=1
    fi
    scan_s=$(time_of "$out/dialog.csv" zendrel-scan)
    scan_median=$(time_of "$out/dialog.csv" zendrel-scan median)
    summary+=("dialog: click to shown $click_mean s, whole process $(printf '%.3f' "$(time_of "$out/dialog.csv" dialog)") s, peak ${peak[dialog/dialog]} MB; zendrel-scan $(printf '%.3f' "$scan_s") s, peak ${peak[dialog/zendrel-scan]} MB")
    summary+=("   click / zendrel-scan = $(ratio "$click_mean" "$scan_s") (median $(ratio "$click_median" "$scan_median")) (target <= 2, both at default threads)")
    summary+=("   whole process: $(ratios "$out/dialog.csv" dialog zendrel-scan)")
    # zendrel-scan streams and keeps no results, the dialog keeps every row.
    summary+=("   peak / zendrel-scan = $(ratio "${peak[dialog/dialog]}" "${peak[dialog/zendrel-scan]}") (for reference: only the dialog keeps the results)")
fi

# One case line of 100 MiB (a pattern and a name of 50 MiB each): the peak
# memory of the self-test over the line's size.
if wanted longline; then
    echo "== a 100 MiB case line"
    half=$((50 * 1024 * 1024))
    { printf '"'; head -c "$half" /dev/zero | tr '\0' a; printf '" "'
      head -c "$half" /dev/zero | tr '\0' a; printf '" true\n'; } >"$out/long.txt"
    line_mb=$(awk -v b="$(stat -c %s "$out/long.txt")" 'BEGIN { printf "%.1f", b / 1048576 }')
    line_peak=$(peak_mb "$scan" --self-test "$out/long.txt")
    echo "   peak $line_peak MB for $line_mb MB"
    summary+=("long case line: peak $line_peak MB / line $line_mb MB = $(ratio "$line_peak" "$line_mb") (target about 3)")
    rm -f -- "$out/long.txt"
fi

# The thread comparisons run interleaved: round after round, each command
# once, so that the load of other programs falls on all of them alike; the
# figures are medians. Usage: interleave LABEL ROUNDS PREPARE -- NAME CMD... --
# NAME CMD... ; PREPARE (a shell command, or "") runs before every run.
# Writes "NAME WALL USER SYSTEM" lines to $out/LABEL.times.
interleave() {
    local label=$1 count=$2 prepare=$3
    shift 4
    local names=() commands=()
    split_commands "$@"
    echo "== $label: $count interleaved rounds of ${names[*]}"
    load_span=$(load)
    : >"$out/$label.times"
    local round i TIMEFORMAT='%3R %3U %3S'
    for ((round = 0; round <= count; ++round)); do
        for i in "${!names[@]}"; do
            [ -z "$prepare" ] || bash -c "$prepare"
            local t
            t=$( { time eval "${commands[i]}" >/dev/null 2>&1; } 2>&1 )
            # Round 0 only warms up.
            [ "$round" = 0 ] || echo "${names[i]} $t" >>"$out/$label.times"
        done
    done
    load_span+=" to $(load)"
    for i in "${!names[@]}"; do
        local -a cmd
        eval "cmd=(${commands[i]})"
        peak[$label/${names[i]}]=$(peak_mb "${cmd[@]}")
        printf '   %-12s median %s s (user %s s, system %s s), peak %s MB\n' "${names[i]}" \
            "$(med "$label" "${names[i]}" 2)" "$(med "$label" "${names[i]}" 3)" \
            "$(med "$label" "${names[i]}" 4)" "${peak[$label/${names[i]}]}"
    done
}

# The median of field (2 wall, 3 user, 4 system; 5 user + system) of NAME.
med() {
    awk -v name="$2" -v field="$3" '$1 == name { print field == 5 ? $3 + $4 : $field }' \
        "$out/$1.times" | sort -n |
        awk '{ v[NR] = $1 } END { if (NR) printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# "A / B = R (target T)" of the medians of field in LABEL.
med_ratio() {
    local label=$1 a=$2 b=$3 field=$4 target=$5 what=${6:-wall}
    local va vb
    va=$(med "$label" "$a" "$field")
    vb=$(med "$label" "$b" "$field")
    [ -n "$va" ] && [ -n "$vb" ] || return 0
    # A target is "<= R"; anything else says what the row is for.
    [[ $target == "<="* ]] && target="target $target"
    summary+=("   $what $a / $b = $(ratio "$va" "$vb") ($va s / $vb s; $target)")
}

# How soon the first line comes, against the whole run, output on a pipe
# (first_line reads it and throws it away), both at their default threads;
# interleaved as the thread comparisons are.
if wanted stream; then
    echo "== the first line against the whole run: $rounds interleaved rounds"
    load_span=$(load)
    : >"$out/stream.times"
    for ((round = 0; round <= rounds; ++round)); do
        for name in zendrel-scan bfs; do
            if [ "$name" = bfs ]; then cmd=(bfs "$tree" -type f); else cmd=("$scan" -r -f "$tree"); fi
            # "run 1: first A s, whole B s"
            line=$("$bin/first_line" -n 1 -- "${cmd[@]}" | head -n 1)
            [ "$round" = 0 ] || awk -v name="$name" '{ gsub(/,/, ""); print name, $4, $7, $4 / $7 }' \
                <<<"$line" >>"$out/stream.times"
        done
    done
    load_span+=" to $(load)"
    summary+=("first line of the full listing, default threads, output on a pipe (medians of $rounds interleaved rounds; load $load_span):")
    for name in zendrel-scan bfs; do
        summary+=("   $name: first line at $(med stream "$name" 2) s of $(med stream "$name" 3) s = $(med stream "$name" 4) of the whole run$([ "$name" = bfs ] || echo ' (target <= 0.02)')")
    done
fi

if wanted threads || wanted pinned || wanted cold; then
    fd=$(command -v fdfind || command -v fd || true)
    threads=$(nproc) # what zendrel-scan starts with
    # fd's equivalent of each listing; -u: hidden and ignored files too, -s:
    # case-sensitive, as the patterns here are.
    declare -A scan_args=([full]="-r -f" [filtered]="-r -f --exclude-dirs .svn;obj --include-files *.cpp;*.h")
    prune=(-mindepth 1 -type d '(' -name .svn -o -name obj ')' -prune -o
           -type f '(' -name '*.cpp' -o -name '*.h' ')' -print)
    fd_full=(-u -t f . "$tree")
    fd_filtered=(-u -t f -s -E .svn -E obj -g '*.{cpp,h}' "$tree")
    if [ -n "$fd" ]; then
        echo "== fd: same files?"
        "$fd" -0 "${fd_full[@]}" | sort -z >"$out/fd.full"
        "$scan" -r -f -0 "$tree" | sort -z >"$out/scan.full"
        same_set zendrel-scan "$out/scan.full" fd "$out/fd.full" || failed=1
        "$fd" -0 "${fd_filtered[@]}" | sort -z >"$out/fd.filtered"
        "$scan" -r -f -0 --exclude-dirs '.svn;obj' --include-files '*.cpp;*.h' "$tree" |
            sort -z >"$out/scan.filtered"
        same_set zendrel-scan "$out/scan.filtered" fd "$out/fd.filtered" || failed=1
        rm -f -- "$out"/fd.* "$out"/scan.*
    fi
    for set in full filtered; do
        read -r -a zargs <<<"${scan_args[$set]}"
        # The patterns hold no blanks, so the split above is exact.
        if [ "$set" = full ]; then bargs=(-type f); fargs=("${fd_full[@]}"); else bargs=("${prune[@]}"); fargs=("${fd_filtered[@]}"); fi
        if wanted threads; then
            cmds=(-- zendrel-scan "$scan" "${zargs[@]}" "$tree"
                  -- bfs bfs "$tree" "${bargs[@]}"
                  -- one-thread "$scan" -j 1 "${zargs[@]}" "$tree"
                  -- bare_walk "$bin/bare_walk" -j "$threads" "$tree")
            [ -z "$fd" ] || cmds+=(-- fd "$fd" -j "$threads" "${fargs[@]}")
            [ -z "$previous" ] || cmds+=(-- previous "$previous" "${zargs[@]}" "$tree")
            for j in "${also_j[@]}"; do cmds+=(-- "-j$j" "$scan" -j "$j" "${zargs[@]}" "$tree"); done
            interleave "threads-$set" "$rounds" "" "${cmds[@]}"
            summary+=("$set listing, $threads threads (warm cache, medians of $rounds interleaved rounds; load $load_span):")
            med_ratio "threads-$set" zendrel-scan bfs 2 "<= 0.20"
            med_ratio "threads-$set" one-thread bfs 2 "<= 1.0"
            med_ratio "threads-$set" zendrel-scan bfs 5 "<= 2" "CPU time"
            med_ratio "threads-$set" bare_walk bfs 2 "the floor: all files, $threads threads on one stack"
            med_ratio "threads-$set" zendrel-scan fd 2 "<= 0.33"
            med_ratio "threads-$set" one-thread previous 2 "<= 1.0"
            for j in "${also_j[@]}"; do
                med_ratio "threads-$set" "-j$j" bfs 2 "for reference"
                med_ratio "threads-$set" "-j$j" bfs 5 "for reference" "CPU time"
            done
            summary+=("   peak zendrel-scan / bfs = $(ratio "${peak[threads-$set/zendrel-scan]}" "${peak[threads-$set/bfs]}") (${peak[threads-$set/zendrel-scan]} MB / ${peak[threads-$set/bfs]} MB; target <= 3)")
            summary+=("   peak zendrel-scan / one-thread = $(ratio "${peak[threads-$set/zendrel-scan]}" "${peak[threads-$set/one-thread]}") (${peak[threads-$set/zendrel-scan]} MB / ${peak[threads-$set/one-thread]} MB; the read-ahead's budget)")
        fi
        if wanted pinned && command -v taskset >/dev/null; then
            pin=(taskset -c 0,1)
            cmds=(-- zendrel-scan "${pin[@]}" "$scan" "${zargs[@]}" "$tree"
                  -- bfs "${pin[@]}" bfs "$tree" "${bargs[@]}"
                  -- bare_walk "${pin[@]}" "$bin/bare_walk" -j 2 "$tree")
            [ -z "$fd" ] || cmds+=(-- fd "${pin[@]}" "$fd" -j 2 "${fargs[@]}")
            interleave "pinned-$set" "$rounds" "" "${cmds[@]}"
            summary+=("$set listing pinned to processors 0 and 1 (2 threads each; load $load_span):")
            med_ratio "pinned-$set" zendrel-scan bfs 2 "<= 0.65"
            med_ratio "pinned-$set" bare_walk bfs 2 "the floor: all files, 2 threads on one stack"
            med_ratio "pinned-$set" zendrel-scan fd 2 "<= 0.33"
        fi
        # A cold page cache needs root, and empties the cache of the whole
        # machine: only here, never in a test.
        if wanted cold && [ -w /proc/sys/vm/drop_caches ]; then
            cmds=(-- zendrel-scan "$scan" "${zargs[@]}" "$tree"
                  -- bfs bfs "$tree" "${bargs[@]}")
            [ -z "$fd" ] || cmds+=(-- fd "$fd" -j "$threads" "${fargs[@]}")
            interleave "cold-$set" 5 "sync; echo 3 > /proc/sys/vm/drop_caches" "${cmds[@]}"
            summary+=("$set listing, cold page cache, $threads threads (medians of 5 interleaved rounds; load $load_span):")
            med_ratio "cold-$set" zendrel-scan bfs 2 "<= 0.35"
            med_ratio "cold-$set" zendrel-scan fd 2 "<= 0.33"
        fi
    done
fi

# Depth: chains of LEVELS directories "d", each holding a file "f", walked by
# each tool, interleaved, at its default threads; the walk's memory and time
# must grow with the depth, not with its square.
if wanted depth; then
    read -r -a depths <<<"${ZENDREL_BENCH_DEPTHS:-5000 10000 20000 100000}"
    for levels in "${depths[@]}"; do
        chain=$scratch/chain-$levels
        if [ ! -e "$chain.done" ]; then
            rm -rf -- "$chain"
            mkdir -p "$chain"
            # One level at a time, relative, so that it may pass the path limit.
            (cd "$chain" && perl -e 'for (1 .. $ARGV[0]) {
                open(my $f, ">", "f") or die "f: $!"; close $f;
                mkdir "d" or die "d: $!"; chdir "d" or die "d: $!" }' "$levels")
            touch "$chain.done"
        fi
        interleave "depth-$levels" "$rounds" "" \
            -- zendrel-scan "$scan" -r --count "$chain" \
            -- zendrel-scan-f "$scan" -r -f "$chain" \
            -- find find "$chain" -type f \
            -- bfs bfs "$chain" -type f
        summary+=("a chain of $levels levels (medians of $rounds interleaved rounds; load $load_span):")
        for name in zendrel-scan zendrel-scan-f; do
            for other in find bfs; do
                med_ratio "depth-$levels" "$name" "$other" 2 "<= 2"
                summary+=("   peak $name / $other = $(ratio "${peak[depth-$levels/$name]}" "${peak[depth-$levels/$other]}") (${peak[depth-$levels/$name]} MB / ${peak[depth-$levels/$other]} MB; target <= 3)")
            done
        done
    done
fi

# A share across a network, played by slow_mirror: a FUSE mirror of a tree of
# 10,000 files in 2,000 directories that waits on every request, with the
# kernel's caches off. At 1 ms against bfs and fd -j 64, also on processors 0
# and 1 alone; at 10 ms against fd -j 64 and the bare walk with 256 threads
# (bfs would take minutes a run there). Needs root and /dev/fuse.
has_fuse() { [ -x "$bin/slow_mirror" ] && [ -c /dev/fuse ] && command -v fusermount3 >/dev/null; }
# The mirror of $mirror_tree at $mnt, with these options, its words in
# $out/mirror.log; and unmounted, when it has said its last.
mount_mirror() {
    "$bin/slow_mirror" "$@" "$mirror_tree" "$mnt" >"$out/mirror.log" 2>&1 &
    mirror_pid=$!
    for _ in $(seq 100); do mountpoint -q "$mnt" && break; sleep 0.1; done
}
unmount_mirror() {
    fusermount3 -u "$mnt"
    wait "$mirror_pid" || true
}
mirror_tree=$scratch/mirror-10000-2000
mnt=$out/mnt
if { wanted mirror || wanted requests; } && has_fuse; then
    if [ -d "$mirror_tree" ] && [ ! -e "$mirror_tree.done" ]; then rm -rf -- "$mirror_tree"; fi
    "$bin/gen_tree" "$mirror_tree" 10000 2000 >/dev/null
    mkdir -p "$mnt"
fi
if wanted mirror && has_fuse; then
    fd=$(command -v fdfind || command -v fd || true)
    for delay in 1 10; do
        mount_mirror --delay-ms "$delay" --peak-file "$out/peak"
        # find at 10 ms would take minutes: there the mirror's listing is
        # checked against the tree's own.
        if [ "$delay" = 1 ]; then
            "$scan" -r -f -0 "$mnt" | sort -z >"$out/mirror.scan"
            find "$mnt" -type f -print0 | sort -z >"$out/mirror.find"
            same_set zendrel-scan "$out/mirror.scan" find "$out/mirror.find" || failed=1
        else
            "$scan" -r -0 "$mnt" | sort -z >"$out/mirror.scan"
            "$scan" -r -0 "$mirror_tree" | sort -z >"$out/mirror.tree"
            same_set mirror "$out/mirror.scan" tree "$out/mirror.tree" || failed=1
        fi
        cmds=(-- zendrel-scan "$scan" -r -f "$mnt")
        [ -z "$fd" ] || cmds+=(-- fd-j64 "$fd" -j 64 -u -t f . "$mnt")
        if [ "$delay" = 1 ]; then
            cmds+=(-- bfs bfs "$mnt" -type f
                   -- pinned taskset -c 0,1 "$scan" -r -f "$mnt")
            # The dialog's whole process, start and end included; its log
            # keeps the click-to-shown time of each run.
            if [ -x "$bin/dialog_bench" ]; then
                [ -n "${XDG_RUNTIME_DIR:-}" ] || { export XDG_RUNTIME_DIR=$out/runtime; mkdir -p -m 700 "$XDG_RUNTIME_DIR"; }
                : >"$out/mirror-dialog.log"
                cmds+=(-- dialog "$bin/dialog_bench" "$mnt" "$out/mirror-dialog.log")
            fi
            [ -z "$fd" ] || cmds+=(-- fd-j64-pinned taskset -c 0,1 "$fd" -j 64 -u -t f . "$mnt")
        else
            cmds+=(-- bare_walk-j256 "$bin/bare_walk" -j 256 "$mnt")
        fi
        interleave "mirror-${delay}ms" "$mirror_rounds" "" "${cmds[@]}"
        unmount_mirror
        summary+=("slow mirror at $delay ms a request, 10,000 files in 2,000 directories, default threads (medians of $mirror_rounds interleaved rounds; load $load_span; $(cat "$out/mirror.log")):")
        med_ratio "mirror-${delay}ms" zendrel-scan bfs 2 "<= 0.02"
        med_ratio "mirror-${delay}ms" zendrel-scan fd-j64 2 "<= 0.25"
        med_ratio "mirror-${delay}ms" dialog bfs 2 "<= 0.03" "the dialog's whole process"
        if [ "$delay" = 1 ] && [ -s "$out/mirror-dialog.log" ]; then
            # Round 0 warmed up; the last line is the run that measured memory.
            click=$(sed '1d;$d' "$out/mirror-dialog.log" | awk '{ sub(/^seconds=/, "", $1); print $1 }' | sort -n |
                awk '{ v[NR] = $1 } END { printf "%.3f", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
            summary+=("   the dialog's click to shown, median $click s: / bfs = $(ratio "$click" "$(med "mirror-${delay}ms" bfs 2)") (target <= 0.03)")
        fi
        med_ratio "mirror-${delay}ms" pinned bfs 2 "2 processors, for reference"
        med_ratio "mirror-${delay}ms" pinned fd-j64-pinned 2 "2 processors, for reference"
        med_ratio "mirror-${delay}ms" zendrel-scan bare_walk-j256 2 "the bare walk with 256 threads, for reference"
    done
fi

# What each walker asks of the mirror (at 1 ms, as above) for each directory:
# a fresh mirror for each, which prints the kernel's requests by kind as it
# is unmounted. FORGET and INIT are left out: no walker waits for them.
if wanted requests && has_fuse; then
    fd=$(command -v fdfind || command -v fd || true)
    directories=$(find "$mirror_tree" -type d | wc -l)
    walkers=(zendrel-scan "$scan" -r -f -- one-thread "$scan" -j 1 -r -f -- bfs bfs -type f)
    [ -z "$fd" ] || walkers+=(-- fd-j64 "$fd" -j 64 -u -t f . -- fd "$fd" -u -t f .)
    names=() commands=()
    split_commands "${walkers[@]}"
    summary+=("requests a directory on the slow mirror at 1 ms, $directories directories (load $(load)):")
    for i in "${!names[@]}"; do
        eval "walker=(${commands[i]})"
        mount_mirror
        "${walker[@]}" "$mnt" >/dev/null
        unmount_mirror
        # "requests: LOOKUP 4001 GETATTR 3 ..." as "LOOKUP 2.00 ... = 7.00"
        summary+=("   $(printf '%-12s' "${names[i]}") $(sed -n 's/^requests: //p' "$out/mirror.log" | awk -v dirs="$directories" '{
            for (i = 1; i < NF; i += 2) {
                if ($i == "FORGET" || $i == "BATCH_FORGET" || $i == "INIT") continue
                line = line sprintf("%s %.2f ", $i, $(i + 1) / dirs); sum += $(i + 1)
            }
            printf "%s= %.2f", line, sum / dirs }')")
    done
fi

echo
echo "== summary ($files files in $dirs directories, $(nproc) processors; load now $(load))"
printf '%s\n' "${summary[@]}"
[ "$failed" = 0 ] || { echo "run.sh: some listings differ (see above)" >&2; exit 1; }
