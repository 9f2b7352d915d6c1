#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# zendrel-scan.exe under Wine on trees with symbolic links made on the Unix
# side, which Wine shows as reparse points: the link rule of the walk, and a
# link named when its end cannot be examined, end to end on Windows, where the
# tests cannot make links of their own.
#   tests/cli/wine_links_test.sh WINE_RUN PREFIX ZENDREL_SCAN_EXE
set -euo pipefail
run=$1
prefix=$2
exe=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zendrel-wine-links.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
failed=0

# Usage: check NAME "ENTRIES" "EXPECTED FILES" "EXPECTED DIRS"; entries are
# "dir/", "file" or "link->target" below the tree, which is walked from top/.
check() {
    local name=$1 tree=$scratch/$1 entry
    mkdir -p "$tree/top"
    for entry in $2; do
        case $entry in
        *'->'*) mkdir -p "$(dirname "$tree/${entry%%->*}")"; ln -s "${entry#*->}" "$tree/${entry%%->*}" ;;
        */) mkdir -p "$tree/$entry" ;;
        *) mkdir -p "$(dirname "$tree/$entry")"; : >"$tree/$entry" ;;
        esac
    done
    local top="Z:${tree//\//\\}\\top"
    local kind expected got
    for kind in files dirs; do
        expected=$([ "$kind" = files ] && echo "$3" || echo "$4")
        local args=(-r -f "$top")
        [ "$kind" = dirs ] && args=(--dirs "${args[@]}")
        # A walk that loops would never end: a minute is plenty.
        got=$(timeout 60 "$run" "$prefix" "$exe" "${args[@]}" | tr -d '\r' | sed "s|^${top//\\/\\\\}\\\\||" | tr '\\' '/' | tr '\n' ' ')
        if [ "$got" != "$expected " ] && [ "$got" != "$expected" ]; then
            echo "FAILED $name ($kind): got '$got', expected '$expected'"
            failed=1
        else
            echo "ok $name ($kind)"
        fi
    done
}

check earlier-sibling "top/a/f top/b->a" "a/f" "a b"
check later-sibling "top/a->z top/z/f" "a/f z/f" "a z"
check two-links-one-target "t/f top/l1->../t top/l2->../t" "l1/f" "l1 l2"
check start-from-inside "top/a/b/c/f top/a/b/c/start->../../.." "a/b/c/f" "a a/b a/b/c a/b/c/start"
check loops-and-a-shared-target "top/a/f top/a/up->.. top/a/up2->.. top/a/tox->../x top/x/g top/y->x" \
    "a/f a/tox/g x/g" "a x y a/tox a/up a/up2"

# A link whose end cannot be examined is listed as a file and named, with
# Windows' reason and exit status 1. far leads to out through 40 links in all
# (far, c39 ... c1), the most the Linux kernel follows in one lookup: Wine
# lists far as a link to a directory, looking it up from top/, but opens it
# by its Z: path, through the prefix's own link for Z:, one link too many.
tree=$scratch/named
mkdir -p "$tree/top" "$tree/out"
: >"$tree/out/g"
prev=out
for i in $(seq 1 39); do
    ln -s "$prev" "$tree/c$i"
    prev=c$i
done
ln -s ../c39 "$tree/top/far"
top="Z:${tree//\//\\}\\top"
status=0
got=$(timeout 60 "$run" "$prefix" "$exe" -r -f "$top" 2>"$scratch/named.err" | tr -d '\r') || status=$?
err=$(tr -d '\r' <"$scratch/named.err")
if [ "$got" != "$top\\far" ] || [ "$status" != 1 ] ||
    [[ "$err" != "zendrel-scan: cannot read directory '$top\\far': "?* ]]; then
    echo "FAILED named: got '$got', status $status, messages '$err'"
    failed=1
else
    echo "ok named"
fi
exit $failed
