#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Takes the README's pictures of the Windows dialog under Wine during a long
# Enumerate and after Escape stopped it, on a virtual X display with a window
# manager: a synthetic tree of 300,000 files (bench's gen_tree) enumerated
# recursively, from C:\Work\big.
#   scripts/win32-walk-screenshots.sh [BUILD_DIR] [WIN_BUILD_DIR] [OUT_DIR]
# BUILD_DIR is the Linux build that holds gen_tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
winbuild=$(cd "${2:-$root/build-win}" && pwd)
out=$(cd "${3:-$root/docs/screenshots}" && pwd)

if [ -z "${ZENDREL_SCREENSHOTS_INNER:-}" ]; then
    ZENDREL_SCREENSHOTS_INNER=1 exec xvfb-run -a -s "-screen 0 1024x768x24" \
        "$0" "$build" "$winbuild" "$out"
fi

. "$root/scripts/win32-dialog.sh"
win32_dialog_session "$winbuild/wineprefix"
big=$WINEPREFIX/drive_c/Work/big
trap 'win32_dialog_stop; rm -rf "$big" "$big.done"' EXIT
mkdir -p "$(dirname "$big")"
"$build/bin/gen_tree" "$big" 300000 30000 >/dev/null
cd "$big"
win32_dialog_start "$winbuild"
win32_dialog_enumerate_recursive
sleep 3
import -window "$win32_dialog_window" -frame "$out/win32-walking.png"
echo "saved $out/win32-walking.png"
xdotool key Escape
sleep 2
import -window "$win32_dialog_window" -frame "$out/win32-stopped.png"
echo "saved $out/win32-stopped.png"
win32_dialog_end
