#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# The Windows downloads under Wine, as a user gets them, each mode in a fresh
# prefix of its own (BUILD_DIR/MODE-wineprefix):
#   tests/package/check-windows-package.sh MODE BUILD_DIR VERSION
#   msi            `msiexec /i /qn` installs the files, the Start-menu
#                  shortcut, the Add/Remove Programs entry (with the folder)
#                  and the PATH entry; both programs carry VERSION in their
#                  version resources and in the File table; the installed
#                  zendrel-scan.exe prints its version, also when found
#                  through the PATH, and the installed zendrel.exe opens its
#                  window and ends on Escape; the same installer as a later
#                  version replaces it; `msiexec /x /qn` then leaves nothing of
#                  Zendrel under drive_c nor in the registry.
#   msi-downgrade  Over a later version (only the fourth field higher) this
#                  installer stops with the downgrade message and changes
#                  nothing; the same installer over itself, and a rebuild of
#                  this version, still install.
#   msi-folder     Installed into a folder with blanks (INSTALLDIR on the
#                  command line), it goes away whole with `msiexec /x`.
#   msi-repair     A repair puts back deleted and changed files, in that
#                  folder.
#   zip            The zip unpacks to the Zendrel folder (README.txt with CR
#                  LF line ends), and both programs in it run.
# Needs an X display (make test-windows gives it one); exits 77 (skipped)
# without one or without the tools.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
mode=$1
build=$(cd "$2" && pwd)
version=$3
stem=zendrel-$version-win64
download=${mode%%-*}
fail() { echo "windows-package ($mode): $*" >&2; exit 1; }

[ -n "${DISPLAY:-}" ] || { echo "skipped: no X display (scripts/test-windows.sh gives one)"; exit 77; }
for tool in xdotool msiinfo msibuild; do
    command -v "$tool" >/dev/null ||
        { echo "skipped: $tool is missing (scripts/install-deps.sh windows-package)"; exit 77; }
done
[[ "$mode" =~ ^(msi|msi-downgrade|msi-folder|msi-repair|zip)$ ]] || fail "unknown mode"
[ -f "$build/$stem.$download" ] || fail "no $build/$stem.$download (make windows-package)"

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
msi=$build/$stem.msi
uninstall_root="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
environment_key="HKLM\\System\\CurrentControlSet\\Control\\Session Manager\\Environment"
registry() { wine reg query "$@" </dev/null 2>/dev/null | tr -d '\r'; }
# A value of the installer's Property table.
msi_property() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'; }
# The value NAME of a registry KEY, as reg prints it after its type. On a
# busy machine a reg started beside the others now and then answers nothing
# (seen once in a whole test run, never alone), so an empty answer is asked
# again before it counts.
registry_value() {
    local value attempt
    for attempt in 1 2 3; do
        value=$(registry "$1" /v "$2" | tr -s ' \t' ' ' | sed -n "s/^ $2 REG_[A-Z_]* //p")
        [ -z "$value" ] || break
        sleep 1
    done
    printf '%s\n' "$value"
}
product_code=$(msi_property "$msi" ProductCode)
uninstall_key="$uninstall_root\\$product_code"
# msiexec ARGS... with a verbose log in $scratch/msiexec.log; returns its status.
msiexec() { wine msiexec "$@" /qn /l*v "$(wine_path "$scratch/msiexec.log")" </dev/null; }
# Copies the installer to DEST as VERSION (one of this release, the fourth
# field alone differs), with a product and package code of its own, as a
# build of that version would be.
relabel() {
    local dest=$1 to=$2
    cp "$msi" "$dest"
    msibuild "$dest" -q "UPDATE \`Property\` SET \`Value\` = '$to' WHERE \`Property\` = 'ProductVersion'"
    msibuild "$dest" -q "UPDATE \`Property\` SET \`Value\` = '${to##*.}' WHERE \`Property\` = 'ZendrelRevision'"
    msibuild "$dest" -q "UPDATE \`Property\` SET \`Value\` = '{$(new_guid)}' WHERE \`Property\` = 'ProductCode'"
    msibuild "$dest" -s "Installation Database" "The Zendrel developers" "x64;1033" "{$(new_guid)}"
}
new_guid() { tr a-z A-Z </proc/sys/kernel/random/uuid; }
# What an install left that a refused one must not change: every file and
# folder of the program folders and the Start menus, the checksums of the
# files but the shortcuts (which Wine writes anew on a reinstall), and the
# Zendrel and Add/Remove Programs keys.
snapshot() {
    (cd "$drive_c" && find "Program Files" ProgramData users/*/AppData/Roaming/Microsoft/Windows/Start\ Menu \
        -print -type f ! -name '*.lnk' -exec md5sum {} + | LC_ALL=C sort)
    registry "HKLM\\Software\\Zendrel"
    registry "$uninstall_root" /s | grep -v 'InstallDate'
}
next_version=${version%.*}.$((${version##*.} + 1))
(cd "$drive_c" && find . | LC_ALL=C sort) >"$scratch/before.txt"
registry "$environment_key" /v PATH >"$scratch/path-before.txt"
# Removal left nothing: no file or folder under drive_c but for Windows
# Installer's own (empty) cache folder, no Zendrel key, the system PATH as
# before the install.
removed_whole() {
    (cd "$drive_c" && find . | LC_ALL=C sort) >"$scratch/after.txt"
    left=$(comm -13 "$scratch/before.txt" "$scratch/after.txt" | grep -vx './windows/Installer' || true)
    [ -z "$left" ] || fail "removal left under drive_c: $left"
    ! registry "HKLM\\Software\\Zendrel" >/dev/null || fail "removal left HKLM\\Software\\Zendrel"
    # Wine 8 keeps the separator before each entry it takes out; Windows does not.
    registry "$environment_key" /v PATH | sed 's/;*$//' | diff -u "$scratch/path-before.txt" - ||
        fail "removal did not restore the system PATH (- before, + after)"
}

# Installs MSI, of VERSION, over the product INSTALLED_CODE, which it must
# replace in Program Files\Zendrel: Add/Remove Programs lists the new one
# alone.
installs_in_place_of() {
    local installed_code=$1 package=$2 to=$3 code
    code=$(msi_property "$package" ProductCode)
    msiexec /i "$(wine_path "$package")" || fail "msiexec /i of $to over $installed_code failed ($?)"
    ! registry "$uninstall_root\\$installed_code" >/dev/null || fail "$to installed beside $installed_code"
    [ "$(registry_value "$uninstall_root\\$code" DisplayVersion)" = "$to" ] ||
        fail "no Add/Remove Programs entry of $to"
    [ -f "$drive_c/Program Files/Zendrel/zendrel.exe" ] || fail "$to left no zendrel.exe"
}

case $mode in
msi)
    msiexec /i "$(wine_path "$msi")" || fail "msiexec /i failed ($?)"
    installed=$drive_c/Program\ Files/Zendrel
    (cd "$installed" && ls -A) >"$scratch/installed.txt"
    printf '%s\n' LICENSE README.txt test.txt zendrel-scan.exe zendrel.exe | diff -u - "$scratch/installed.txt" ||
        fail "Program Files\\Zendrel holds other files (- expected, + installed)"
    # Both programs' version resources, the installer's File table and
    # zendrel-scan's --version (below) agree.
    for program in zendrel.exe zendrel-scan.exe; do
        strings -a -el "$installed/$program" | grep -qxF "$version" ||
            fail "the version resource of the installed $program does not say $version"
        msiinfo export "$msi" File | tr -d '\r' | awk -F'\t' -v name="$program" '$3 == name { print $5 }' |
            grep -qxF "$version" || fail "the File table gives $program no version $version"
    done
    # A validator finds the rules of every column of every table.
    for table in $(msiinfo tables "$msi" | grep -vx '_SummaryInformation\|_ForceCodepage'); do
        { msiinfo export "$msi" "$table" || true; } | sed -n 1p | tr -d '\r' | tr '\t' '\n' | sed "s/^/$table\t/"
    done | LC_ALL=C sort >"$scratch/columns.txt"
    msiinfo export "$msi" _Validation | tail -n +4 | tr -d '\r' | cut -f 1,2 | LC_ALL=C sort |
        diff -u "$scratch/columns.txt" - || fail "the _Validation table does not describe every column (- columns, + rules)"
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
    [ "$(registry_value "$uninstall_key" InstallLocation)" = 'C:\Program Files\Zendrel\' ] ||
        fail "the Add/Remove Programs entry gives no InstallLocation C:\\Program Files\\Zendrel\\"
    registry "$environment_key" /v PATH | grep -qiF 'C:\Program Files\Zendrel' ||
        fail "the system PATH does not hold C:\\Program Files\\Zendrel"

    scan_prints_version "$installed/zendrel-scan.exe"
    # A new console finds zendrel-scan through the PATH.
    scan_prints_version cmd /c zendrel-scan
    escape_closes "$installed/zendrel.exe"

    # The major upgrade: the same installer as a later version (only the
    # fourth field higher, which Windows Installer does not compare) replaces
    # this one, and Add/Remove Programs lists Zendrel once.
    relabel "$scratch/next.msi" "$next_version"
    next_code=$(msi_property "$scratch/next.msi" ProductCode)
    installs_in_place_of "$product_code" "$scratch/next.msi" "$next_version"

    msiexec /x "$(wine_path "$scratch/next.msi")" || fail "msiexec /x failed ($?)"
    removed_whole
    ! registry "$uninstall_root\\$next_code" >/dev/null || fail "removal left the Add/Remove Programs entry"
    echo "windows-package: $stem.msi installs, runs, upgrades and goes away whole"
    ;;
msi-downgrade)
    relabel "$scratch/next.msi" "$next_version"
    next_code=$(msi_property "$scratch/next.msi" ProductCode)
    msiexec /i "$(wine_path "$scratch/next.msi")" || fail "msiexec /i of $next_version failed ($?)"
    snapshot >"$scratch/installed.txt"
    # The older version stops at its launch condition, before any change:
    # Windows Installer's ERROR_INSTALL_FAILURE (1603), or
    # ERROR_PRODUCT_VERSION (1638) should an installer take it for another
    # version of the same product. Wine hands a Unix parent the low 8 bits
    # of a status alone.
    status=0
    msiexec /i "$(wine_path "$msi")" || status=$?
    ((status == 1603 % 256 || status == 1638 % 256)) ||
        fail "msiexec /i of $version over $next_version returned $status"
    # It is the launch condition that stopped it, and the message it shows
    # is the one it should. (Wine's log names the failed action but leaves
    # out a quiet install's message.)
    grep -qaE 'LaunchConditions\. Return value [03]\.' "$scratch/msiexec.log" ||
        fail "the refused downgrade did not stop at its launch condition"
    msiinfo export "$msi" LaunchCondition | tr -d '\r' | grep -F 'ZENDREL_INSTALLED_REVISION > ZendrelRevision' |
        grep -qF $'\tA later version of Zendrel is already installed.' ||
        fail "the launch condition does not say 'A later version of Zendrel is already installed.'"
    snapshot | diff -u "$scratch/installed.txt" - || fail "the refused downgrade changed the install (- before, + after)"

    # The same installer over itself (nothing to do but keep it), then a
    # rebuild of the same version with a product code of its own, which
    # replaces it.
    msiexec /i "$(wine_path "$scratch/next.msi")" || fail "$next_version over itself failed ($?)"
    snapshot | diff -u "$scratch/installed.txt" - || fail "$next_version over itself changed the install"
    relabel "$scratch/rebuilt.msi" "$next_version"
    installs_in_place_of "$next_code" "$scratch/rebuilt.msi" "$next_version"
    echo "windows-package: $stem.msi refuses to replace $next_version, which reinstalls"
    ;;
msi-folder | msi-repair)
    # A folder of the user's, with blanks, given as Windows users type it.
    folder='C:\My Apps\Zen drel\'
    installed="$drive_c/My Apps/Zen drel"
    msiexec /i "$(wine_path "$msi")" "INSTALLDIR=$folder" || fail "msiexec /i into $folder failed ($?)"
    (cd "$installed" && ls -A) >"$scratch/installed.txt"
    printf '%s\n' LICENSE README.txt test.txt zendrel-scan.exe zendrel.exe | diff -u - "$scratch/installed.txt" ||
        fail "$folder holds other files (- expected, + installed)"
    [ ! -e "$drive_c/Program Files/Zendrel" ] || fail "the install into $folder made Program Files\\Zendrel"
    [ "$(registry_value "$uninstall_key" InstallLocation)" = "$folder" ] ||
        fail "the Add/Remove Programs entry gives no InstallLocation $folder"
    scan_prints_version cmd /c zendrel-scan
    if [ "$mode" = msi-folder ]; then
        msiexec /x "$(wine_path "$msi")" || fail "msiexec /x failed ($?)"
        # The folder above is the user's: Windows Installer removes the
        # folders of its components alone, so it stays, empty.
        rmdir "$drive_c/My Apps" || fail "removal left files in C:\My Apps"
        removed_whole
        ! registry "$uninstall_key" >/dev/null || fail "removal left the Add/Remove Programs entry"
        # Without the folder it remembers, the same installer shows where
        # Wine and Windows Installer part: Windows Installer removes a
        # component from where it was installed; Wine 8 resolves INSTALLDIR
        # from the Directory table again and removes from Program Files.
        cp "$msi" "$scratch/forgetful.msi"
        msibuild "$scratch/forgetful.msi" -q "DELETE FROM \`AppSearch\` WHERE \`Property\` = 'INSTALLDIR'"
        msiexec /i "$(wine_path "$scratch/forgetful.msi")" "INSTALLDIR=$folder" || fail "msiexec /i failed ($?)"
        msiexec /x "$(wine_path "$scratch/forgetful.msi")" || fail "msiexec /x failed ($?)"
        if [ -e "$installed/zendrel.exe" ]; then
            echo "windows-package: note: this Wine leaves a folder's files to an installer that does not remember it"
        else
            echo "windows-package: note: this Wine removes a folder's files by itself"
        fi
        echo "windows-package: $stem.msi installs into $folder and goes away whole"
    else
        # Deleted programs and a changed file. Windows' msiexec repairs with
        # /fa (REINSTALL=ALL REINSTALLMODE=a); Wine 8's passes the package to
        # a call that takes a product code, fails and changes nothing, so the
        # properties /fa stands for are given to /i instead.
        rm "$installed/zendrel.exe" "$installed/zendrel-scan.exe"
        echo changed >"$installed/test.txt"
        status=0
        msiexec /fa "$(wine_path "$msi")" || status=$?
        if [ "$status" -ne 0 ]; then
            echo "windows-package: note: this Wine's msiexec /fa returned $status; repairing with REINSTALL=ALL REINSTALLMODE=a"
            msiexec /i "$(wine_path "$msi")" REINSTALL=ALL REINSTALLMODE=a || fail "the repair failed ($?)"
        fi
        for file in zendrel.exe zendrel-scan.exe test.txt; do
            cmp -s "$build/package/windows/Zendrel/$file" "$installed/$file" || fail "the repair did not restore $file"
        done
        [ ! -e "$drive_c/Program Files/Zendrel" ] || fail "the repair went to Program Files\\Zendrel"
        registry "$uninstall_key" >/dev/null || fail "the repair left no Add/Remove Programs entry"
        scan_prints_version "$installed/zendrel-scan.exe"
        echo "windows-package: a repair of $stem.msi restores its files in $folder"
    fi
    ;;
esac
