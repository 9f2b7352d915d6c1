#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# On a slow file system (slow_mirror, every request 2 ms) the default walk
# has more reads in flight than there are processors: the mirror's peak of
# concurrent requests is well above them. It counts requests, not time. It
# also lists the mirror as it lists the tree. Skipped (77) without /dev/fuse.
#   bench/slow_mirror_test.sh SLOW_MIRROR ZENDREL_SCAN GEN_TREE
set -euo pipefail
mirror=$1 scan=$2 gen=$3
if [ ! -c /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
    echo "slow_mirror_test: no /dev/fuse or fusermount3; skipped"
    exit 77
fi
work=$(mktemp -d)
mounted=""
cleanup() {
    [ -z "$mounted" ] || fusermount3 -u "$work/mnt" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf -- "$work"
}
trap cleanup EXIT
"$gen" "$work/src" 10000 2000 >/dev/null 2>&1
mkdir "$work/mnt"
"$mirror" --delay-ms 2 --peak-file "$work/peak" "$work/src" "$work/mnt" >"$work/log" 2>&1 &
for _ in $(seq 100); do
    mountpoint -q "$work/mnt" && break
    sleep 0.1
done
if ! mountpoint -q "$work/mnt"; then
    echo "slow_mirror_test: the mirror did not mount; skipped"; cat "$work/log"
    exit 77
fi
mounted=yes
"$scan" -r "$work/mnt" >"$work/on-mirror"
peak=$(cat "$work/peak")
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
