#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# `reuse lint` over the project's files (those git tracks or would track), and
# on failure one line that names each file lacking the licence lines.
# Debian 12's reuse (1.x) predates REUSE.toml and reads .reuse/dep5 instead,
# so for it the files are copied to a scratch directory and REUSE.toml is
# written there as .reuse/dep5; reuse 4 and later reads the tree as it is.
#   scripts/reuse-lint.sh [SOURCE_DIR]
# Exits 77 (skipped) when reuse is missing or SOURCE_DIR is no git checkout.
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)

command -v reuse >/dev/null || { echo "skipped: reuse is missing (scripts/install-deps.sh test)"; exit 77; }
git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
    { echo "skipped: $root is no git checkout, so which files are the project's is unknown"; exit 77; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
major=$(reuse --version | grep -oE '[0-9]+' | head -n 1)
if [ "$major" -ge 4 ]; then
    tree=$root
else
    tree=$scratch/tree
    mkdir -p "$tree/.reuse"
    (cd "$root" && git ls-files -z --cached --others --exclude-standard |
        tar --null --ignore-failed-read -T - -cf - 2>/dev/null) | tar -C "$tree" -xf -
    # REUSE.toml's globs: "**" crosses folders, as dep5's "*" always does.
    python3 - "$root/REUSE.toml" >"$tree/.reuse/dep5" <<'PY'
import sys, tomllib
with open(sys.argv[1], "rb") as f:
    toml = tomllib.load(f)
print("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
print("Upstream-Name: Zendrel")
for entry in toml["annotations"]:
    paths = entry["path"] if isinstance(entry["path"], list) else [entry["path"]]
    holders = entry["SPDX-FileCopyrightText"]
    holders = holders if isinstance(holders, list) else [holders]
    print()
    print("Files:", " ".join(p.replace("**", "*") for p in paths))
    print("Copyright:", "\n ".join(holders))
    print("License:", entry["SPDX-License-Identifier"])
PY
fi

if (cd "$tree" && reuse lint) >"$scratch/lint.txt" 2>&1; then
    tail -n 1 "$scratch/lint.txt"
    exit 0
fi
# Paths as the project names them, not the scratch copy's.
sed -i "s|$tree/||" "$scratch/lint.txt"
cat "$scratch/lint.txt"
# reuse lists the files it finds no copyright or no licence in as "* PATH"
# under its headings in capitals, before its summary.
lacking=$(awk '/^# SUMMARY/ { exit } /^# MISSING/ { missing = 1; next } /^# / { missing = 0 }
               missing && /^\* / { print substr($0, 3) }' "$scratch/lint.txt" | sort -u | tr '\n' ' ')
if [ -n "$lacking" ]; then
    echo "reuse: these files lack the two licence lines: ${lacking% }" >&2
    echo "reuse: put them at the top of each, in its comment syntax (see any CMakeLists.txt);" \
        "a file that cannot hold a comment gets a path in REUSE.toml" >&2
fi
exit 1
