# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Sourced by the scripts that run many Windows programs under Wine (the tests,
# the benchmarks): one Wine server and Wine's own service processes for the
# whole run, in the prefix given.
#   . scripts/wine-session.sh
#   wine_session_start PREFIX    # exports WINEPREFIX and the quiet settings
#   ...                          # scripts/wine-run.sh PREFIX PROGRAM ...
#   wine_session_stop            # in the caller's EXIT trap
#   wine_path /tmp/tree          # Z:\tmp\tree, the path as Windows programs name it
#   wine_version                 # wine-8.0 or the like, for a run's header
# Started here, with their output going nowhere, the service processes are not
# started by the first program instead, whose output pipe they would hold open
# so that whoever reads it (CTest, a pipeline) waits for them until it times
# out. The same holds for Wine's desktop process (explorer.exe /desktop): the
# server ends it a second after the last program of the session leaves the
# desktop, and the next program that opens a window starts it again with its
# own standard error, which CTest then reads until that desktop process ends
# too. So the session holds the desktop with one idle program of its own
# (`cmd /c pause` reading a FIFO that never ends) from start to stop.
# The first start creates the prefix, which takes a few seconds; that start
# leaves a second service manager running, on which every later start of the
# desktop process waits up to 20 s, so the session then starts again afresh.

wine_session_server=/usr/lib/wine/wineserver
command -v "$wine_session_server" >/dev/null || wine_session_server=$(command -v wineserver)

wine_session_start() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    wine_session_server_start
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine-session: creating the Wine prefix $WINEPREFIX"
        "$root/scripts/wine-run.sh" "$WINEPREFIX" wineboot --init </dev/null >/dev/null 2>&1
        "$wine_session_server" -k 2>/dev/null || true
        "$wine_session_server" -w
        wine_session_server_start
    fi
    "$root/scripts/wine-run.sh" "$WINEPREFIX" wineboot </dev/null >/dev/null 2>&1
    local hold=$WINEPREFIX/session-hold
    [ -p "$hold" ] || { rm -f "$hold"; mkfifo "$hold"; }
    # Opened for reading and writing, the FIFO has a writer for as long as
    # the reader lives, so the pause never ends; the server's -k ends it.
    "$root/scripts/wine-run.sh" "$WINEPREFIX" cmd /c pause <>"$hold" >/dev/null 2>&1 &
}

# -p refuses when a server already runs for the prefix: one left by a run that
# was killed, perhaps with its services on a display that is gone. It is
# stopped, and the session gets a server of its own.
wine_session_server_start() {
    if ! "$wine_session_server" -p 2>/dev/null; then
        "$wine_session_server" -k 2>/dev/null || true
        "$wine_session_server" -w
        "$wine_session_server" -p
    fi
}

wine_session_stop() {
    "$wine_session_server" -k 2>/dev/null || true
}

# Wine's drive Z: is the Unix root.
wine_path() {
    local path=$1
    printf '%s\n' "Z:${path//\//\\}"
}

wine_version() {
    /usr/lib/wine/wine64 --version 2>/dev/null || echo wine
}
