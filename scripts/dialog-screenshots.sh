#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Takes the README's pictures of the dialog on a virtual X display: the
# start state, a small demo tree (scripts/demo-tree.sh) enumerated
# recursively with full paths, the compare self-test, and an Enumerate slowed
# down (tests/app/walk_pictures.cpp) while it runs and once Escape stopped it.
#   scripts/dialog-screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=$(mkdir -p "${2:-$root/docs/screenshots}" && cd "${2:-$root/docs/screenshots}" && pwd)

if [ -z "${ZENDREL_SCREENSHOTS_INNER:-}" ]; then
    ZENDREL_SCREENSHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$build" "$out"
fi

# Zendrel starts in the demo tree, the shipped case file beside it.
. "$root/scripts/demo-tree.sh"
demo=${TMPDIR:-/tmp}/zendrel-demo
demo_tree "$demo"
cd "$demo/project"
"$build/bin/zendrel" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$demo"' EXIT

window=$(timeout 20 xdotool search --sync --name '^Zendrel$' | head -n 1)
xdotool windowfocus --sync "$window"
sleep 1
shoot() { sleep 1; import -window "$window" "$out/$1"; echo "saved $out/$1"; }

shoot dialog.png

# From the working directory, Tab to "Include subdirectories" and
# "Enumerate with full path"; Alt+E runs the command.
xdotool key Tab Tab Tab Tab Tab space Tab space alt+e
shoot enumerate.png

xdotool key alt+t
shoot selftest.png

xdotool key Escape
wait "$pid" 2>/dev/null || true

# A long Enumerate, slowed for the picture, and the same after Escape.
"$build/bin/walk_pictures" "$demo/project" "$out"

