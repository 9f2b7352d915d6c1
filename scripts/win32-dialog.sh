# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Sourced by the scripts that take pictures of the Windows dialog under Wine on
# a virtual X display: the Wine session with a window manager, the dialog
# started in the current directory, and a recursive Enumerate by its keys.
#   . scripts/win32-dialog.sh
#   win32_dialog_session PREFIX     # wine_session_start, then openbox
#   trap 'win32_dialog_stop; ...' EXIT
#   cd TREE && win32_dialog_start WIN_BUILD_DIR   # sets win32_dialog_window
#   win32_dialog_enumerate_recursive
#   import -window "$win32_dialog_window" -frame out.png

. "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"

win32_dialog_wm=
win32_dialog_pid=
win32_dialog_window=

win32_dialog_session() {
    wine_session_start "$1"
    openbox >/dev/null 2>&1 &
    win32_dialog_wm=$!
}

win32_dialog_start() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    "$root/scripts/wine-run.sh" "$WINEPREFIX" "$1/bin/zendrel.exe" &
    win32_dialog_pid=$!
    win32_dialog_window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Zendrel$' | head -n 1)
    xdotool windowactivate --sync "$win32_dialog_window" 2>/dev/null ||
        xdotool windowfocus "$win32_dialog_window"
    sleep 2
}

win32_dialog_enumerate_recursive() {
    # "Include subdirectories" is the first check box: Tab from the five fields.
    xdotool key Tab Tab Tab Tab Tab space alt+e
    # The pointer starts in the middle of the screen, over the list, where it
    # would bring up a row's tip: it goes to a corner outside the window.
    xdotool mousemove 1023 767
}

# Escape ends the dialog; the caller's EXIT trap then calls win32_dialog_stop.
win32_dialog_end() {
    xdotool key Escape
    wait "$win32_dialog_pid" 2>/dev/null || true
}

win32_dialog_stop() {
    kill $win32_dialog_pid $win32_dialog_wm 2>/dev/null || true
    wine_session_stop
}
