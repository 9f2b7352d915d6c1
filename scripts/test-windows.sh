#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# make test-windows: runs the Windows build's tests under Wine.
#   scripts/test-windows.sh BUILD_DIR [JOBS] [CTEST_ARGS...]
# The Wine prefix (BUILD_DIR/wineprefix) is created once, before the tests
# start in parallel, and one wine server serves the whole run. Without an X
# display the tests get a virtual one, since the dialog's tests open windows.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
jobs=${2:-8}
shift $(($# < 2 ? $# : 2))

if [ -z "${DISPLAY:-}" ] && [ -z "${ZENDREL_TEST_WINDOWS_INNER:-}" ]; then
    ZENDREL_TEST_WINDOWS_INNER=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$0" "$build" "$jobs" "$@"
fi

# On a display of our own, a window manager: without one, Wine waits about
# two seconds for each dialog window that is hidden or destroyed.
wm=
if [ -n "${ZENDREL_TEST_WINDOWS_INNER:-}" ] && command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    wm=$!
fi

. "$root/scripts/wine-session.sh"
trap 'wine_session_stop; [ -z "$wm" ] || kill "$wm" 2>/dev/null || true' EXIT
wine_session_start "$build/wineprefix"
ctest --test-dir "$build" --output-on-failure -j"$jobs" "$@"
