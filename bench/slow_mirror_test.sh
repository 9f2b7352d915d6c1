#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# On a slow file system (slow_mirror, every request 2 ms) the default walk
# has more reads in flight than there are processors: the mirror's peak of
# concurrent requests is well above them. It counts requests, not time. It
# also lists the mirror as it lists the tree, opening each directory once,
# and mostly from its parent's descriptor (one lookup, of its own name):
# the bases kept open grow with the reads in flight. (With a fixed 64 of
# them, 256 reads opened half the directories from further up: two lookups
# a directory.)
# Skipped (77) without /dev/fuse.
#   bench/slow_mirror_test.sh SLOW_MIRROR ZENDREL_SCAN GEN_TREE
set -euo pipefail
mirror=$1 scan=$2 gen=$3
. "$(dirname "$0")/mirror.sh"
mirror_scratch slow_mirror_test
"$gen" "$work/src" 10000 2000 >/dev/null 2>&1
mount_mirror "$mirror" --delay-ms 2 --peak-file "$work/peak" "$work/src"
"$scan" -r "$work/mnt" >"$work/on-mirror"
peak=$(cat "$work/peak")
unmount_mirror
# "requests: LOOKUP 4001 ... OPENDIR 2001 ..."
opened=$(sed -n 's/^requests:.* OPENDIR \([0-9]*\).*/\1/p' "$work/log")
directories=$(find "$work/src" -type d | wc -l)
echo "directories $directories, opened $opened"
[ "$opened" = "$directories" ] || { echo "not every directory opened once:"; cat "$work/log"; exit 1; }
looked_up=$(sed -n 's/^requests:.* LOOKUP \([0-9]*\).*/\1/p' "$work/log")
echo "lookups $looked_up"
[ $((4 * looked_up)) -le $((7 * directories)) ] ||
    { echo "more than 1.75 lookups a directory: opened from too far up"; cat "$work/log"; exit 1; }
"$scan" -r "$work/src" >"$work/on-disk"
cmp "$work/on-mirror" "$work/on-disk" || { echo "the mirror lists otherwise than the tree"; exit 1; }
processors=$(nproc)
echo "peak concurrent requests $peak, processors $processors"
# One read in flight a processor, and the directory's release that the
# kernel sends after it, would give up to twice the processors.
if [ $((2 * processors)) -ge 256 ]; then
    echo "slow_mirror_test: too many processors to tell; skipped"
    exit 77
fi
[ "$peak" -gt $((2 * processors)) ] || { echo "no more reads in flight than processors"; exit 1; }
