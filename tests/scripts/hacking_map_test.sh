#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# The hacking_map test: every file git tracks is named in the first column of
# docs/HACKING.md's map, so that the map stays whole as files come and go.
#   tests/scripts/hacking_map_test.sh SOURCE_DIR
# A name is taken below its section's folder ("### engine/ — ...") and also
# as written; `a.h/.cpp` names a.h and a.cpp, `dir/*` every file below dir.
set -euo pipefail
cd "$1"
git rev-parse --is-inside-work-tree >/dev/null 2>&1 || { echo "hacking_map: not a git checkout"; exit 77; }

mapfile -t names < <(awk '
    /^### / { folder = ($2 ~ /\/$/) ? $2 : ""; next }
    /^\| `/ {
        split($0, cells, "|")
        cell = cells[2]
        while (match(cell, /`[^`]+`/)) {
            name = substr(cell, RSTART + 1, RLENGTH - 2)
            cell = substr(cell, RSTART + RLENGTH)
            if (match(name, /\.[a-z]+\/\.[a-z]+$/)) {
                stem = substr(name, 1, RSTART - 1)
                split(substr(name, RSTART + 1), exts, "/")
                print folder stem "." exts[1]; print stem "." exts[1]
                print folder stem exts[2]; print stem exts[2]
            } else {
                if (name ~ /\/$/) name = name "*"
                print folder name; print name
            }
        }
    }' docs/HACKING.md)

missing=0
while IFS= read -r file; do
    for name in "${names[@]}"; do
        # shellcheck disable=SC2053 # the name is a pattern
        [[ $file == $name ]] && continue 2
    done
    echo "docs/HACKING.md: the map names no $file"
    missing=1
done < <(git ls-files)
exit $missing
