# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Sourced by the benchmark scripts: the synthetic tree, written once and kept
# for later runs.
#   . bench/tree.sh
#   bench_tree BIN_DIR TREE FILES DIRS   # BIN_DIR/gen_tree TREE FILES DIRS
# gen_tree refuses a directory without its marker; a tree under the scratch
# directory without one was left half-written by an interrupted run, and is
# written again.
bench_tree() {
    local bin=$1 tree=$2 files=$3 dirs=$4
    if [ -d "$tree" ] && [ ! -e "$tree.done" ]; then
        echo "== removing the incomplete tree $tree"
        rm -rf -- "$tree"
    fi
    "$bin/gen_tree" "$tree" "$files" "$dirs"
}
