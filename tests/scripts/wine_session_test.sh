#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# scripts/wine-session.sh on a prefix whose server is still running, as one
# left by a run that was killed: the session starts all the same, and a
# program runs in it.
#   tests/scripts/wine_session_test.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
. "$root/scripts/wine-session.sh"
prefix=$(mktemp -d)
trap 'WINEPREFIX=$prefix wine_session_stop; rm -rf "$prefix"' EXIT

wine_session_start "$prefix"
# What a killed run leaves: the session's persistent server, never stopped.
# The callers run under set -e, so the start is tried as they try it.
bash -c 'set -euo pipefail; . "$1/scripts/wine-session.sh"; wine_session_start "$2"' _ "$root" "$prefix" ||
    { echo "a start on a prefix whose server runs failed: $?"; exit 1; }
out=$("$root/scripts/wine-run.sh" "$prefix" cmd /c echo ran | tr -d '\r')
[ "$out" = ran ] || { echo "no program ran in the session: '$out'"; exit 1; }
echo "wine-session: a leftover server is replaced"
