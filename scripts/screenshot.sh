#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Starts a program on the current X display, saves a picture of its window
# titled Zendrel, then closes it.   scripts/screenshot.sh PROGRAM OUT.png
set -euo pipefail
app=$1
out=$2

"$app" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Zendrel$' | head -n 1)
sleep 1 # let the first paint land
import -window "$window" "$out"

# Escape ends the dialog the way a user would: focus the window (there is no
# window manager to do it) and type the key. Should that fail, end the process.
xdotool windowfocus "$window" key Escape || true
for _ in 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$pid" 2>/dev/null || exit 0
    sleep 0.2
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
