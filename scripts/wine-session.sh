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
# out. The first start creates the prefix, which takes a few seconds.

wine_session_server=/usr/lib/wine/wineserver
command -v "$wine_session_server" >/dev/null || wine_session_server=$(command -v wineserver)

wine_session_start() {
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
    export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    mkdir -p "$WINEPREFIX"
    # -p refuses when a server already runs for the prefix: one left by a run
    # that was killed, perhaps with its services on a display that is gone.
    # It is stopped, and the session gets a server of its own.
    if ! "$wine_session_server" -p 2>/dev/null; then
        "$wine_session_server" -k 2>/dev/null || true
        "$wine_session_server" -w
        "$wine_session_server" -p
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "wine-session: creating the Wine prefix $WINEPREFIX"
        "$root/scripts/wine-run.sh" "$WINEPREFIX" wineboot --init </dev/null >/dev/null 2>&1
    else
        "$root/scripts/wine-run.sh" "$WINEPREFIX" wineboot </dev/null >/dev/null 2>&1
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
