#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT

# zendrel-scan.exe under Wine against the Linux build of zendrel-scan, on
# trees made on the Unix side that the Windows tests cannot make themselves:
# paths past 260 and past 1,000 characters, names that the Win32 path rules
# would change or refuse, case-only siblings, bind mounts (as root, skipped
# only when the mount is refused) and links to an ancestor, a sibling and /.
# Each tree is listed by -r, -r -f and --dirs -r -f, with -j 1 and with the
# default threads, and the output must be the Linux build's byte for byte,
# but for the separator and the Z: of the start directory. Last, a directory
# that cannot be opened is named and the rest listed.
#   tests/cli/wine_paths_test.sh WINE_RUN PREFIX ZENDREL_SCAN_EXE LINUX_ZENDREL_SCAN
set -euo pipefail
run=$1
prefix=$2
exe=$3
linux=$4
[ -x "$linux" ] || { echo "FAILED: no Linux build at $linux (make build)"; exit 1; }
# Under /tmp, whatever TMPDIR says: the walk through the link to / finds the
# trees there by name.
scratch=$(mktemp -d /tmp/zendrel-wine-paths.XXXXXX)
mounts=()
cleanup() {
    local mount
    for mount in "${mounts[@]}"; do
        umount -l "$mount" 2>/dev/null || true
    done
    rm -rf --one-file-system -- "$scratch"
}
trap cleanup EXIT
failed=0

# Usage: compare NAME START_LINUX START_WINDOWS [OPTIONS...]: each listing of
# the start directory, as both builds print it, the Linux one with '/' made
# '\' and its start made the Windows one.
compare() {
    local name=$1 start=$2 winstart=$3 mode threads status winstatus
    local expected=$scratch/expected got=$scratch/got
    shift 3
    for mode in "-r" "-r -f" "--dirs -r -f"; do
        for threads in "-j1" ""; do
            # shellcheck disable=SC2086 # the mode and thread words split on purpose
            "$linux" $mode $threads "$@" -0 "$start" >"$expected.raw" && status=0 || status=$?
            tr '/' '\\' <"$expected.raw" |
                sed -z "s|^${start//\//\\\\}|${winstart//\\/\\\\}|" >"$expected"
            # A walk that loops would never end: a minute is plenty.
            # shellcheck disable=SC2086
            timeout 60 "$run" "$prefix" "$exe" $mode $threads "$@" -0 "$winstart" >"$got" &&
                winstatus=0 || winstatus=$?
            if [ "$status" != "$winstatus" ]; then
                echo "FAILED $name ($mode $threads): exit status $winstatus, on Linux $status"
                failed=1
            elif ! cmp -s "$expected" "$got"; then
                echo "FAILED $name ($mode $threads)"
                diff <(tr '\0' '\n' <"$expected") <(tr '\0' '\n' <"$got") | head -20 || true
                failed=1
            elif [ ! -s "$got" ]; then
                echo "FAILED $name ($mode $threads): nothing listed"
                failed=1
            else
                echo "ok $name ($mode $threads): $(tr -cd '\0' <"$got" | wc -c) entries"
            fi
        done
    done
}

# A chain of directories of long names, a file in each, below top/.
long_chain() {
    local dir=$1 levels=$2 segment=$3 level
    for ((level = 0; level < levels; level++)); do
        dir=$dir/$segment$level
        mkdir -p "$dir/side"
        : >"$dir/f$level"
        : >"$dir/side/g$level"
    done
}

# Paths past 260 characters, then past 1,000.
tree=$scratch/long
long_chain "$tree/top" 6 "a-directory-name-of-fifty-characters-in-all-------"
long_chain "$tree/top/deeper" 25 "another-directory-name-of-forty-characters"
max=$(find "$tree/top" | awk '{ print length }' | sort -n | tail -1)
[ "$max" -gt 1000 ] || { echo "FAILED: the long tree's paths reach only $max characters"; exit 1; }
compare "paths up to $max characters" "$tree/top" "Z:${tree//\//\\}\\top"
# The same from the tree's parent, named relatively, drive-relatively and in
# the \\?\ form: the output keeps each form.
(cd "$tree" && compare "relative start" top top)
(cd "$tree" && compare "drive-relative start" top Z:top)
compare "\\\\?\\ start" "$tree/top" "\\\\?\\Z:${tree//\//\\}\\top"

# A start whose last name ends in a dot or a blank, beside a sibling without
# it, is taken as typed in every form: relative, from ".", drive-relative,
# from the drive's root, and through "..". Each lists the files of "y." (or
# of "b "), never those of "y" (or "b").
tree=$scratch/typed
for name in y y. b 'b '; do
    mkdir -p "$tree/wd/$name/sub-$name"
    : >"$tree/wd/$name/in-$name"
    : >"$tree/wd/$name/sub-$name/below-$name"
done
wd="${tree//\//\\}\\wd"
for winstart in 'y.' '.\y.' 'Z:y.' "$wd\\y." "Z:$wd\\..\\wd\\y." "Z:$wd\\y.\\sub-y.\\..\\..\\y."; do
    (cd "$tree/wd" && compare "the start $winstart" "$tree/wd/y." "$winstart")
done
(cd "$tree/wd" && compare "the start 'b '" "$tree/wd/b " 'b ')
(cd "$tree" && compare "the start 'wd\\b '" "$tree/wd/b " 'wd\b ')

# Names as the listing has them: a trailing dot or blank, the characters that
# Windows forbids in names (Wine shows such Unix names as they are), one
# directory below such a name, and case-only siblings with a link to one.
tree=$scratch/names
for name in x x. 'sp ' 'dot. ' 'q?' 'st*' 'lt<' 'gt>' 'pi|' 'qu"' 'bs\' 'co:' A a; do
    mkdir -p "$tree/top/$name/sub"
    : >"$tree/top/$name/in-$name"
    : >"$tree/top/$name/sub/below-$name"
done
ln -s a "$tree/top/L"
compare "names as listed" "$tree/top" "Z:${tree//\//\\}\\top"

# Links to an ancestor, to a sibling and to /. Through the link to / the walk
# goes only where the patterns let it, with names that nothing else has: down
# /tmp to this tree's top, which it is inside already.
tree=$scratch/links
mkdir -p "$tree/top/zw-a" "$tree/top/zw-b"
: >"$tree/top/zw-a/zw-f"
: >"$tree/top/zw-b/zw-g"
ln -s .. "$tree/top/zw-a/zw-up"
ln -s ../zw-b "$tree/top/zw-a/zw-sib"
ln -s / "$tree/top/zw-a/zw-root"
compare "links to an ancestor, a sibling and /" "$tree/top" "Z:${tree//\//\\}\\top" \
    --include-dirs "zw-*;tmp;${scratch##*/};links;top" --include-files "zw-*"

# A directory that cannot be opened is named, and the walk goes on with the
# rest, exit status 1 at the end. Wine cannot open a Unix path past 4,096
# bytes (Windows itself goes to 32,767 characters), so a chain past that
# serves: the Linux build lists it whole, the Windows build up to there.
tree=$scratch/unreadable
mkdir -p "$tree/top/zz"
: >"$tree/top/zz/after"
(
    cd "$tree/top"
    for ((level = 0; level < 45; level++)); do
        mkdir "x-$level-$(printf '%.0sx' {1..90})"
        cd "x-$level-"*
    done
    : >deepest
)
winstart="Z:${tree//\//\\}\\top"
timeout 60 "$run" "$prefix" "$exe" -r -f "$winstart" >"$scratch/got" 2>"$scratch/err" &&
    winstatus=0 || winstatus=$?
if [ "$winstatus" != 1 ] || ! grep -q "^zendrel-scan: cannot read directory 'Z:.*x-[0-9]*-x*': " "$scratch/err" ||
    ! grep -q 'zz\\after' "$scratch/got" || grep -q deepest "$scratch/got"; then
    echo "FAILED an unreadable directory: exit status $winstatus"
    cat "$scratch/err" "$scratch/got"
    failed=1
else
    echo "ok an unreadable directory is named, the rest listed, exit status 1"
fi

# A bind mount of a directory into itself, and of one into a sibling.
tree=$scratch/mounts
mkdir -p "$tree/top/a/self" "$tree/top/a/m" "$tree/top/b"
: >"$tree/top/a/f"
: >"$tree/top/b/g"
if mount --bind "$tree/top/a" "$tree/top/a/self" 2>/dev/null; then
    mounts+=("$tree/top/a/self")
    if mount --bind "$tree/top/b" "$tree/top/a/m" 2>/dev/null; then
        mounts+=("$tree/top/a/m")
        compare "bind mounts into itself and into a sibling" "$tree/top" "Z:${tree//\//\\}\\top"
    else
        echo "skipped: bind mounts (mount refused)"
    fi
else
    echo "skipped: bind mounts (mount refused)"
fi
exit $failed
