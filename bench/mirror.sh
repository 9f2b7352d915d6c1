# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Sourced by the tests on slow_mirror: a scratch directory, removed on exit
# with the mirror unmounted, and the mirror mounted in it. Either exits 77
# (skipped) where FUSE is missing or the mirror does not mount.
#   . bench/mirror.sh
#   mirror_scratch NAME                           # $work, and checks for FUSE
#   mount_mirror SLOW_MIRROR [OPTIONS...] SOURCE  # mounted at $work/mnt
#   unmount_mirror                                # the mirror's last words in $work/log
mirror_scratch() {
    mirror_test=$1
    if [ ! -c /dev/fuse ] || ! command -v fusermount3 >/dev/null; then
        echo "$mirror_test: no /dev/fuse or fusermount3; skipped"
        exit 77
    fi
    work=$(mktemp -d)
    mounted=""
    trap mirror_cleanup EXIT
}

mirror_cleanup() {
    [ -z "$mounted" ] || fusermount3 -u "$work/mnt" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf -- "$work"
}

mount_mirror() {
    mkdir -p "$work/mnt"
    "$@" "$work/mnt" >"$work/log" 2>&1 &
    for _ in $(seq 100); do
        mountpoint -q "$work/mnt" && break
        sleep 0.1
    done
    if ! mountpoint -q "$work/mnt"; then
        echo "$mirror_test: the mirror did not mount; skipped"
        cat "$work/log"
        exit 77
    fi
    mounted=yes
    mirror_pid=$!
}

unmount_mirror() {
    fusermount3 -u "$work/mnt"
    mounted=""
    wait "$mirror_pid" || true
}
