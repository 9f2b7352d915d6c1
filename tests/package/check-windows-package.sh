#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# The Windows downloads under Wine, as a user gets them, each in a fresh
# prefix of its own (BUILD_DIR/msi-wineprefix, zip-wineprefix):
#   tests/package/check-windows-package.sh msi BUILD_DIR VERSION
#     `msiexec /i /qn` installs the files, the Start-menu shortcut, the
#     Add/Remove Programs entry and the PATH entry; the installed
#     zendrel-scan.exe prints its version, also when found through the PATH,
#     and the installed zendrel.exe opens its window and ends on Escape; the
#     same installer as a later version replaces it; `msiexec /x /qn` then
#     leaves nothing of Zendrel under drive_c nor in the registry.
#   tests/package/check-windows-package.sh zip BUILD_DIR VERSION
#     The zip unpacks to the Zendrel folder (README.txt with CR LF line ends),
#     and both programs in it run.
# Needs an X display (make test-windows gives it one); exits 77 (skipped)
# without one or without the tools.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=$1
build=$(cd "$2" && pwd)
version=$3
stem=zendrel-$version-win64
fail() { echo "windows-package ($mode): $*" >&2; exit 1; }

[ -n "${DISPLAY:-}" ] || { echo "skipped: no X display (scripts/test-windows.sh gives one)"; exit 77; }
for tool in xdotool msiinfo msibuild; do
    command -v "$tool" >/dev/null ||
        { echo "skipped: $tool is missing (scripts/install-deps.sh windows-package)"; exit 77; }
done
[ -f "$build/$stem.$mode" ] || fail "no $build/$stem.$mode (make windows-package)"

. "$root/scripts/wine-session.sh"
wine() { "$root/scripts/wine-run.sh" "$WINEPREFIX" "$@"; }
scratch=$(mktemp -d)
trap 'wine_session_stop; rm -rf "$scratch"' EXIT

# Starts the dialog PROGRAM (a Unix path) in its own folder, waits for its
# window, presses Escape in it and expects the program to end, with 0.
escape_closes() {
    local program=$1 pid window status=0 i
    (cd "$(dirname "$program")" && exec "$root/scripts/wine-run.sh" "$WINEPREFIX" "$program") \
        </dev/null >"$scratch/dialog.log" 2>&1 &
    pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" --name '^Zendrel$' | head -n 1) ||
        { kill "$pid" 2>/dev/null; fail "$program opened no window titled Zendrel"; }
    xdotool windowactivate --sync "$window" key Escape
    for ((i = 0; i < 300; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        fail "$program did not end on Escape"
    fi
    wait "$pid" || status=$?
    [ "$status" -eq 0 ] || fail "$program ended with $status on Escape"
}

scan_prints_version() {
    local out
    out=$(wine "$@" --version </dev/null | tr -d '\r') || fail "$* --version failed"
    [ "$out" = "zendrel-scan $version" ] || fail "$* --version printed '$out'"
}

[[ "$mode" =~ ^(msi|zip)$ ]] || fail "unknown mode (msi or zip)"
# A fresh prefix of the test's own, as on a machine that never had Zendrel.
prefix=$build/$mode-wineprefix
rm -rf "$prefix"
wine_session_start "$prefix"
# Wine would turn the shortcut into a menu entry of the Unix desktop.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"

if [ "$mode" = zip ]; then
    mkdir "$scratch/unpacked"
    (cd "$scratch/unpacked" && cmake -E tar xf "$build/$stem.zip") || fail "the zip does not unpack"
    (cd "$scratch/unpacked" && find . -mindepth 1 | LC_ALL=C sort) >"$scratch/entries.txt"
    printf '%s\n' ./Zendrel ./Zendrel/LICENSE ./Zendrel/README.txt ./Zendrel/test.txt \
        ./Zendrel/zendrel-scan.exe ./Zendrel/zendrel.exe | diff -u - "$scratch/entries.txt" ||
        fail "the zip holds other files (- expected, + unpacked)"
    ! grep -qv $'\r$' "$scratch/unpacked/Zendrel/README.txt" || fail "README.txt has lines not ended by CR LF"
    scan_prints_version "$scratch/unpacked/Zendrel/zendrel-scan.exe"
    escape_closes "$scratch/unpacked/Zendrel/zendrel.exe"
    echo "windows-package: $stem.zip unpacks to both programs, which run"
    exit 0
fi

drive_c=$prefix/drive_c
product_code=$(msiinfo export "$build/$stem.msi" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }')
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$product_code"
environment_key="HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment"
registry() { wine reg query "$@" </dev/null 2>/dev/null | tr -d '\r'; }
(cd "$drive_c" && find . | LC_ALL=C sort) >"$scratch/before.txt"
registry "$environment_key" /v PATH >"$scratch/path-before.txt"

wine msiexec /i "$(wine_path "$build/$stem.msi")" /qn </dev/null || fail "msiexec /i failed ($?)"

installed=$drive_c/Program\ Files/Zendrel
(cd "$installed" && ls -A) >"$scratch/installed.txt"
printf '%s\n' LICENSE README.txt test.txt zendrel-scan.exe zendrel.exe | diff -u - "$scratch/installed.txt" ||
    fail "Program Files\\Zendrel holds other files (- expected, + installed)"
# The dialog's version resource, the installer and zendrel-scan's --version
# (below) agree.
strings -a -el "$installed/zendrel.exe" | grep -qxF "$version" ||
    fail "the version resource of the installed zendrel.exe does not say $version"
# Windows resolves the Start menu of a per-machine install to every user's
# (ProgramData); Wine 8 to the installing user's, so either is taken here.
shortcuts=("$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Zendrel.lnk"
    "$drive_c/users/$(id -un)/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Zendrel.lnk")
shortcut=$( (ls "${shortcuts[@]}" 2>/dev/null || true) | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut Programs\\Zendrel.lnk"
# It starts zendrel.exe in the install folder, where the self-test finds test.txt.
grep -qaF 'C:\Program Files\Zendrel\zendrel.exe' "$shortcut" || fail "the shortcut does not start zendrel.exe"
strings -a -el "$shortcut" | grep -qxF 'C:\Program Files\Zendrel\' ||
    fail "the shortcut does not start Zendrel in its folder"
registry "$uninstall_key" >"$scratch/arp.txt" || fail "no Add/Remove Programs entry $uninstall_key"
for value in "DisplayName REG_SZ Zendrel" "DisplayVersion REG_SZ $version" \
    "Publisher REG_SZ The Zendrel developers"; do
    tr -s ' \t' ' ' <"$scratch/arp.txt" | grep -qF " $value" ||
        { cat "$scratch/arp.txt" >&2; fail "the Add/Remove Programs entry lacks $value"; }
done
# Add/Remove Programs shows an installed package's icon from ProductIcon,
# under the product code in Windows Installer's packed form.
guid=${product_code//[\{\}-]/}
packed=$(rev <<<"${guid:0:8}")$(rev <<<"${guid:8:4}")$(rev <<<"${guid:12:4}")$(sed 's/\(.\)\(.\)/\2\1/g' <<<"${guid:16}")
icon=$(registry "HKLM\\Software\\Classes\\Installer\\Products\\$packed" /v ProductIcon |
    tr -s ' \t' ' ' | sed -n 's/^ ProductIcon REG_SZ C:\\//p')
[ -s "$drive_c/${icon//\\//}" ] || fail "no product icon for Add/Remove Programs (ProductIcon: '$icon')"
registry "$environment_key" /v PATH | grep -qiF 'C:\Program Files\Zendrel' ||
    fail "the system PATH does not hold C:\\Program Files\\Zendrel"

scan_prints_version "$installed/zendrel-scan.exe"
# A new console finds zendrel-scan through the PATH.
scan_prints_version cmd /c zendrel-scan
escape_closes "$installed/zendrel.exe"

# The major upgrade: the same installer as a later version (only the fourth
# field higher, which Windows Installer does not compare) replaces this one,
# and Add/Remove Programs lists Zendrel once.
next_version=${version%.*}.$((${version##*.} + 1))
next_code={$(cat /proc/sys/kernel/random/uuid | tr a-z A-Z)}
cp "$build/$stem.msi" "$scratch/next.msi"
msibuild "$scratch/next.msi" -q "UPDATE \`Property\` SET \`Value\` = '$next_version' WHERE \`Property\` = 'ProductVersion'"
msibuild "$scratch/next.msi" -q "UPDATE \`Property\` SET \`Value\` = '$next_code' WHERE \`Property\` = 'ProductCode'"
msibuild "$scratch/next.msi" -s "Installation Database" "The Zendrel developers" "x64;1033" \
    "{$(cat /proc/sys/kernel/random/uuid | tr a-z A-Z)}"
wine msiexec /i "$(wine_path "$scratch/next.msi")" /qn </dev/null || fail "msiexec /i of $next_version failed ($?)"
! registry "$uninstall_key" >/dev/null || fail "$next_version installed beside $version instead of replacing it"
registry "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$next_code" /v DisplayVersion |
    grep -qF "$next_version" || fail "no Add/Remove Programs entry of $next_version"
[ -f "$installed/zendrel.exe" ] || fail "the upgrade to $next_version left no zendrel.exe"

wine msiexec /x "$(wine_path "$scratch/next.msi")" /qn </dev/null || fail "msiexec /x failed ($?)"
(cd "$drive_c" && find . | LC_ALL=C sort) >"$scratch/after.txt"
# Whatever is new under drive_c since before the install, but for Windows
# Installer's own (empty) cache folder.
left=$(comm -13 "$scratch/before.txt" "$scratch/after.txt" | grep -vx './windows/Installer' || true)
[ -z "$left" ] || fail "removal left under drive_c: $left"
! registry "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$next_code" >/dev/null ||
    fail "removal left the Add/Remove Programs entry"
! registry "HKLM\\Software\\Zendrel" >/dev/null || fail "removal left HKLM\\Software\\Zendrel"
# Wine 8 keeps the separator before each entry it takes out; Windows does not.
registry "$environment_key" /v PATH | sed 's/;*$//' | diff -u "$scratch/path-before.txt" - ||
    fail "removal did not restore the system PATH (- before, + after)"
echo "windows-package: $stem.msi installs, runs and goes away whole"
