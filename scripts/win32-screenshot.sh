#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Takes the README's picture of the Windows dialog under Wine on a virtual X
# display with a window manager: the demo tree of scripts/demo-tree.sh
# enumerated recursively, from C:\Work\project.
#   scripts/win32-screenshot.sh [WIN_BUILD_DIR] [OUT.png]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build-win}" && pwd)
out=${2:-$root/docs/screenshots/win32-enumerate.png}
# Absolute, since the dialog starts in the demo tree.
out=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")

if [ -z "${ZENDREL_SCREENSHOTS_INNER:-}" ]; then
    ZENDREL_SCREENSHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$build" "$out"
fi

. "$root/scripts/wine-session.sh"
wine_session_start "$build/wineprefix"
openbox >/dev/null 2>&1 &
wm=$!
. "$root/scripts/demo-tree.sh"
demo=$WINEPREFIX/drive_c/Work
demo_tree "$demo"
cd "$demo/project"
"$root/scripts/wine-run.sh" "$WINEPREFIX" "$build/bin/zendrel.exe" &
pid=$!
trap 'kill "$pid" "$wm" 2>/dev/null || true; wine_session_stop; rm -rf "$demo"' EXIT

window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zendrel$' | head -n 1)
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
sleep 2
# "Include subdirectories" is the first check box: Tab from the five fields.
xdotool key Tab Tab Tab Tab Tab space alt+e
# The pointer starts in the middle of the screen, over the list, where it
# would bring up a row's tip: it goes to a corner outside the window.
xdotool mousemove 1023 767
sleep 2
import -window "$window" -frame "$out"
echo "saved $out"
xdotool key Escape
wait "$pid" 2>/dev/null || true
