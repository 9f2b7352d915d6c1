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

. "$root/scripts/win32-dialog.sh"
win32_dialog_session "$build/wineprefix"
. "$root/scripts/demo-tree.sh"
demo=$WINEPREFIX/drive_c/Work
trap 'win32_dialog_stop; rm -rf "$demo"' EXIT
demo_tree "$demo"
cd "$demo/project"
win32_dialog_start "$build"
win32_dialog_enumerate_recursive
sleep 2
import -window "$win32_dialog_window" -frame "$out"
echo "saved $out"
win32_dialog_end
