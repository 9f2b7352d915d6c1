# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Sourced by the screenshot scripts: `demo_tree DIR` makes the small tree the
# pictures show, the same on every machine, in place of anyone's own files:
# DIR/project/ with a few folders and files, and beside it DIR/Zendrel/test.txt
# (the shipped case file), so that Zendrel started in DIR/project finds it.
demo_tree_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

demo_tree() {
    local dir=$1 file
    rm -rf "$dir"
    mkdir -p "$dir/Zendrel"
    cp "$demo_tree_root/app/res/test.txt" "$dir/Zendrel/test.txt"
    for file in README.md notes.txt docs/manual.txt docs/release-notes.txt \
        photos/beach.jpg photos/mountains.jpg src/main.cpp src/scanner.cpp \
        src/scanner.h src/tests/scanner_test.cpp; do
        mkdir -p "$(dirname "$dir/project/$file")"
        printf 'demo\n' >"$dir/project/$file"
    done
}
