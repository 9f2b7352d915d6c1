#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Builds the Debian package into a scratch directory with CPack and checks it:
# its name, every entry and mode against expected-files.txt, the control
# fields (the dependencies found by dpkg-shlibdeps among them), the stripped
# programs, the compressed documents, the licence text, the desktop entry and
# the metainfo by their validators, the desktop entry's start directory
# reaching the packaged cases, that the packaged zendrel-scan runs, and
# that its manual page names every option its --help does.
#   tests/package/check-package.sh BUILD_DIR VERSION
# Exits 77 (skipped) when the packaging tools are not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
version=$2

for tool in dpkg-shlibdeps file readelf appstreamcli desktop-file-validate; do
    command -v "$tool" >/dev/null ||
        { echo "skipped: $tool is missing (scripts/install-deps.sh package)"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "package: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$scratch/out/zendrel_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $(basename "$deb"); cpack made: $(ls "$scratch/out")"

dpkg-deb -c "$deb" | awk '{ print $1, $6 }' | LC_ALL=C sort -k2 >"$scratch/files.txt"
diff -u "$here/expected-files.txt" "$scratch/files.txt" ||
    fail "the package's entries differ from expected-files.txt (- expected, + packaged)"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zendrel ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[ "$(field Section)" = utils ] || fail "Section: $(field Section)"
[[ "$(field Maintainer)" =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
for dependency in libc6 libstdc++6 libqt6widgets6; do
    [[ ", $(field Depends)," == *", $dependency "* ]] ||
        fail "Depends lacks $dependency: $(field Depends)"
done

dpkg-deb -x "$deb" "$scratch/root"
for program in zendrel zendrel-scan; do
    ! readelf -S "$scratch/root/usr/bin/$program" | grep -q '\.symtab' ||
        fail "$program is not stripped"
done
for compressed in usr/share/man/man1/zendrel-scan.1.gz usr/share/man/man1/zendrel.1.gz \
    usr/share/doc/zendrel/changelog.gz; do
    gzip -t "$scratch/root/$compressed" || fail "$compressed is no gzip file"
done
zcat "$scratch/root/usr/share/man/man1/zendrel-scan.1.gz" | grep -q '^\.TH ZENDREL-SCAN 1' ||
    fail "zendrel-scan.1.gz holds no manual page"
# The desktop entry and the metainfo, as installed.
metainfo=$scratch/root/usr/share/metainfo/example.zendrel.zendrel.metainfo.xml
appstreamcli validate --pedantic --no-net "$metainfo" >"$scratch/appstream.log" 2>&1 ||
    { cat "$scratch/appstream.log" >&2; fail "appstreamcli rejects the metainfo"; }
desktop-file-validate "$scratch/root/usr/share/applications/example.zendrel.zendrel.desktop" ||
    fail "desktop-file-validate rejects the desktop entry"
grep -qF "<release version=\"$version\"" "$metainfo" || fail "the metainfo names no release $version"
zcat "$scratch/root/usr/share/doc/zendrel/changelog.gz" | head -n 1 | grep -qF "zendrel ($version)" ||
    fail "the changelog's first entry is not version $version"

# The copyright file's licence is LICENSE's, word for word (its paragraph
# indented, an empty line written as " .").
copyright=$scratch/root/usr/share/doc/zendrel/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
diff -u <(sed -n '/^Permission/,$p' "$here/../../LICENSE") \
    <(sed -n '/^License: MIT$/,$p' "$copyright" | sed -n '/^ Permission/,$p' | sed 's/^ //; s/^\.$//') ||
    fail "the copyright file's MIT text differs from LICENSE's (- LICENSE, + copyright)"
# Started from the menu, the dialog's self-test reads ../Zendrel/test.txt from
# the desktop entry's Path: that must be the packaged cases.
start=$(sed -n 's/^Path=//p' "$scratch/root/usr/share/applications/example.zendrel.zendrel.desktop")
[ "$start" = /usr/share/zendrel/Zendrel ] || fail "the desktop entry starts in '$start'"
cmp "$here/../../app/res/test.txt" "$scratch/root$start/../Zendrel/test.txt" ||
    fail "the desktop entry's start directory does not reach the packaged cases"
[ "$("$scratch/root/usr/bin/zendrel-scan" --version)" = "zendrel-scan $version" ] ||
    fail "the packaged zendrel-scan does not run"
# The manual page keeps up with the program: every option --help names.
page=$(zcat "$scratch/root/usr/share/man/man1/zendrel-scan.1.gz" | sed 's/\\-/-/g')
for option in $("$scratch/root/usr/bin/zendrel-scan" --help | grep -oE '(^|[ ,])--?[a-z0-9][a-z0-9-]*' |
    tr -d ' ,' | sort -u); do
    grep -qE -- "(^|[^a-z0-9-])$option([^a-z0-9-]|$)" <<<"$page" ||
        fail "the manual page does not document $option"
done
echo "package: $(basename "$deb") holds what it should"
