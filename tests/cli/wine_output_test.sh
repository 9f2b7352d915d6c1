#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# zendrel-scan.exe's messages under Wine, where the Windows tests cannot
# make the case themselves: a reader that goes away mid-listing (`| head`),
# which Windows reports as an error of the pipe and no signal ends, and an
# empty DIR, named like any directory that cannot be read. The reasons are
# the system's own words, not the C runtime's errno texts. Last, names on a
# console (Wine makes one of a terminal) come escaped, into a pipe as they are.
#   tests/cli/wine_output_test.sh WINE_RUN PREFIX ZENDREL_SCAN_EXE
set -euo pipefail
run=$1
prefix=$2
exe=$3
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zendrel-wine-output.XXXXXX")
trap 'rm -rf -- "$scratch"' EXIT
failed=0

# Far more than a pipe holds, so that the listing is still being written
# when head goes.
mkdir "$scratch/many"
(cd "$scratch/many" && seq -f "%04g-$(printf '%.0sx' {1..120})" 4000 | xargs touch)
top="Z:${scratch//\//\\}\\many"
set +e
timeout 60 "$run" "$prefix" "$exe" "$top" 2>"$scratch/err" | head -n 2 >"$scratch/out"
status=${PIPESTATUS[0]}
set -e
err=$(cat "$scratch/err")
if [ "$status" != 1 ] || [ "$(wc -l <"$scratch/out")" != 2 ] ||
    ! [[ $err =~ ^zendrel-scan:\ cannot\ write\ the\ output:\ [^$'\n']*[Pp]ipe[^.$'\n']*$ ]]; then
    echo "FAILED a reader that goes away: exit status $status, stderr '$err'"
    failed=1
else
    echo "ok a reader that goes away: status 1, '$err'"
fi

# An empty DIR is refused in the words the listing gives for a path that
# does not lead anywhere.
missing="Z:${scratch//\//\\}\\missing\\below"
set +e
"$run" "$prefix" "$exe" "$missing" >/dev/null 2>"$scratch/err"
expected=$(sed "s|'.*'|''|" "$scratch/err")
"$run" "$prefix" "$exe" "" >"$scratch/out" 2>"$scratch/err"
status=$?
set -e
err=$(cat "$scratch/err")
if [ "$status" != 1 ] || [ -s "$scratch/out" ] || [ "$err" != "$expected" ] ||
    ! [[ $err =~ ^zendrel-scan:\ cannot\ read\ directory\ \'\':\ [^.]+$ ]]; then
    echo "FAILED an empty DIR: exit status $status, stderr '$err', expected '$expected'"
    failed=1
else
    echo "ok an empty DIR: status 1, '$err'"
fi

# A name that would recolour the terminal and one with a right-to-left
# override: on a console (a pseudo-terminal by script(1), which Wine makes a
# console of) escaped; into a pipe byte for byte. Wine adds escape sequences
# of its own around the text, so only the names' are looked for.
mkdir "$scratch/names"
esc=$'\x1b'
rlo=$'\xe2\x80\xae'
: >"$scratch/names/a${esc}[31mred"
: >"$scratch/names/b${rlo}x"
top="Z:${scratch//\//\\}\\names"
printf -v command '%q ' "$run" "$prefix" "$exe" "$top"
timeout 60 script -qec "$command" /dev/null >"$scratch/console" || true
"$run" "$prefix" "$exe" "$top" >"$scratch/pipe"
if ! grep -qF 'a\x1B[31mred' "$scratch/console" || ! grep -qF 'b\u202Ex' "$scratch/console" ||
    grep -qF "${esc}[31m" "$scratch/console" ||
    [ "$(cat "$scratch/pipe")" != "a${esc}[31mred"$'\n'"b${rlo}x" ]; then
    echo "FAILED names on a console and in a pipe"
    od -c "$scratch/console" | head -8
    od -c "$scratch/pipe" | head -4
    failed=1
else
    echo "ok names escaped on a console, byte for byte in a pipe"
fi

# A case file's line that would recolour the console: escaped there too.
printf '"*" "a%s[31mred" true\n' "$esc" >"$scratch/cases.txt"
printf -v command '%q ' "$run" "$prefix" "$exe" --self-test "Z:${scratch//\//\\}\\cases.txt"
timeout 60 script -qec "$command" /dev/null >"$scratch/console" || true
if ! grep -qF 'a\x1B[31mred' "$scratch/console" || grep -qF "${esc}[31m" "$scratch/console"; then
    echo "FAILED a case line on a console"
    od -c "$scratch/console" | head -8
    failed=1
else
    echo "ok a case line escaped on a console"
fi
exit $failed
