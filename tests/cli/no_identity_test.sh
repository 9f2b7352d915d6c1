#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# zendrel-scan on a file system that gives a directory no identity
# (slow_mirror --no-identity, without delay): the directory is entered by its
# own name; a link to it is listed but not entered, as no loop can be ruled
# out, and named on stderr, with status 1; with one thread and with the
# default. Skipped (77) without /dev/fuse.
#   tests/cli/no_identity_test.sh SLOW_MIRROR ZENDREL_SCAN
set -euo pipefail
mirror=$1 scan=$2
. "$(dirname "$0")/../../bench/mirror.sh"
mirror_scratch no_identity_test
# a comes first to z, and would be entered were z's identity known.
mkdir -p "$work/src/top/z"
: >"$work/src/top/z/f"
ln -s z "$work/src/top/a"
mount_mirror "$mirror" --delay-ms 0 --no-identity z "$work/src"
top=$work/mnt/top
expected_err="zendrel-scan: cannot enter directory '$top/a': its file system gives it no identity, so a loop cannot be ruled out"
failed=0
for threads in "-j1" ""; do
    status=0
    "$scan" -rf $threads "$top" >"$work/out" 2>"$work/err" || status=$?
    dirs=$("$scan" -rf --dirs $threads "$top" 2>/dev/null || true)
    if [ "$(cat "$work/out")" != "$top/z/f" ] || [ "$(cat "$work/err")" != "$expected_err" ] ||
        [ "$status" != 1 ] || [ "$dirs" != "$top/a"$'\n'"$top/z" ]; then
        echo "zendrel-scan -rf $threads: status $status"
        echo "out:"; cat "$work/out"; echo "err:"; cat "$work/err"; echo "dirs:"; echo "$dirs"
        failed=1
    fi
done
exit "$failed"
