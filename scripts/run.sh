#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# make run: starts the dialog. With no display at all, it runs the dialog on a
# virtual X display instead, saves a screenshot and closes it again.
#   scripts/run.sh BUILD_DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
app=$build/bin/zendrel

# The self-test reads ../Zendrel/test.txt from the current directory, which
# the build stages beside bin/.
cd "$build/bin"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$app"
fi

shot=$build/screenshot.png
xvfb-run -a -s "-screen 0 1280x1024x24" "$root/scripts/screenshot.sh" "$app" "$shot"
echo "No display found, so Zendrel ran on a virtual one. Its window: $shot"
