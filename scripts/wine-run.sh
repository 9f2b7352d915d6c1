#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine in the given prefix, quietly:
#   scripts/wine-run.sh PREFIX PROGRAM [ARGS...]
# CTest runs every test program of the Windows build this way, with the
# build's own prefix (build-win/wineprefix). The first run creates the
# prefix, which takes a few seconds; `make test-windows` does that once,
# before the tests start in parallel.
set -euo pipefail

export WINEPREFIX=$1
shift
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

# Debian's wine64 package installs its loader outside PATH; the wine
# package adds a wrapper on PATH.
wine=${ZENDREL_WINE:-}
if [ -z "$wine" ]; then
    for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" \
                     "$(command -v wine || true)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            wine=$candidate
            break
        fi
    done
fi
[ -n "$wine" ] || { echo "wine-run: no wine64 (scripts/install-deps.sh windows)" >&2; exit 127; }
exec "$wine" "$@"
