#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Adds to the MSI that wixl built what wixl has no element for:
#   package/windows/finish-msi.sh MSI VERSION UPGRADE_CODE
# - The install folder on the system PATH, so that zendrel-scan works in any
#   new console: an Environment row on zendrel-scan.exe's component, appended
#   to the existing value on install ("[~];"), taken out again when the
#   component is removed ("-"), in the machine's environment ("*"), and the
#   two actions that apply it.
# - Upgrades and downgrades by all four fields of the version. Windows
#   Installer compares the first three alone, so 1.0.0.2 is the same release
#   as 1.0.0.1. Three Upgrade rows sort what is installed:
#     VersionMax VERSION, inclusive (attributes 0x201: migrate features,
#       maximum inclusive): older releases and this one, which are replaced;
#     VersionMin VERSION, exclusive, only detected (0x2): later releases
#       (wixl's row for its downgrade message);
#     VersionMin = VersionMax = VERSION, inclusive, only detected (0x302):
#       this release, whatever its fourth field.
#   The launch condition then refuses a later release, and this release with
#   a higher fourth field (the installed Revision, which zendrel.wxs reads
#   back from the registry). It fails before anything is changed; msiexec
#   returns ERROR_INSTALL_FAILURE (1603), as for any launch condition.
# - The install folder in Add/Remove Programs (ARPINSTALLLOCATION, set once
#   the folders are resolved).
# - The version in the File table for both programs, as their version
#   resources say, so that Windows Installer treats them as versioned files;
#   a versioned file has no entry in MsiFileHash.
# - The public properties a per-machine install passes from the client to
#   the installing service: the folder given on the command line and what
#   the searches found.
# - A _Validation table, from validation.txt: the rules of every column of
#   every table, for a validator to check the rows by.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
msi=$1
version=$2
upgrade_code=$3

downgrade_message="A later version of Zendrel is already installed."
secure=INSTALLDIR\;WIX_DOWNGRADE_DETECTED\;WIX_UPGRADE_DETECTED\;ZENDREL_RELEASE_DETECTED\;ZENDREL_INSTALLED_REVISION
queries=(
    "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'"
    "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`)
         VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')"
    "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMin\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`)
         VALUES ('$upgrade_code', '$version', '$version', 770, 'ZENDREL_RELEASE_DETECTED')"
    "DELETE FROM \`LaunchCondition\` WHERE \`Condition\` = 'NOT WIX_DOWNGRADE_DETECTED'"
    "INSERT INTO \`LaunchCondition\` (\`Condition\`, \`Description\`)
         VALUES ('NOT WIX_DOWNGRADE_DETECTED AND NOT (ZENDREL_RELEASE_DETECTED AND ZENDREL_INSTALLED_REVISION > ZendrelRevision)',
                 '$downgrade_message')"
    "UPDATE \`Property\` SET \`Value\` = '$secure' WHERE \`Property\` = 'SecureCustomProperties'"
    "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`)
         VALUES ('SetARPINSTALLLOCATION', 51, 'ARPINSTALLLOCATION', '[INSTALLDIR]')"
    "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('SetARPINSTALLLOCATION', 1001)"
    "UPDATE \`File\` SET \`Version\` = '$version', \`Language\` = '1033' WHERE \`File\` = 'zendrel.exe'"
    "UPDATE \`File\` SET \`Version\` = '$version', \`Language\` = '1033' WHERE \`File\` = 'zendrel_scan.exe'"
    "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = 'zendrel.exe'"
    "DELETE FROM \`MsiFileHash\` WHERE \`File_\` = 'zendrel_scan.exe'"
    "CREATE TABLE \`Environment\` (\`Environment\` CHAR(72) NOT NULL, \`Name\` CHAR(255) NOT NULL LOCALIZABLE,
         \`Value\` CHAR(255) LOCALIZABLE, \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`Environment\`)"
    "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`)
         VALUES ('ZendrelOnPath', '=-*PATH', '[~];[INSTALLDIR]', 'ZendrelScanExe')"
    "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)"
    "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
)
# msibuild runs one query per call (it takes no second -q). Each names its
# rows by one key: a DELETE with OR in its WHERE removes the wrong rows.
for query in "${queries[@]}"; do
    msibuild "$msi" -q "$query" || { echo "finish-msi: msibuild failed on: $query" >&2; exit 1; }
done

# The _Validation table, imported whole as an .idt file (tab-separated: the
# column names, their types, the table's name and key). Each column's line
# of validation.txt gives its rules, its definition whether it may be null.
validation=$(mktemp -d)
trap 'rm -rf "$validation"' EXIT
idt=$validation/_Validation.idt
printf '%s\t' Table Column Nullable MinValue MaxValue KeyTable KeyColumn Category Set >"$idt"
printf 'Description\ns32\ts32\ts4\tI4\tI4\tS255\tI2\tS32\tS255\tS255\n_Validation\tTable\tColumn\n' >>"$idt"
create_validation="CREATE TABLE \`_Validation\` (\`Table\` CHAR(32) NOT NULL, \`Column\` CHAR(32) NOT NULL,
    \`Nullable\` CHAR(4) NOT NULL, \`MinValue\` LONG, \`MaxValue\` LONG, \`KeyTable\` CHAR(255), \`KeyColumn\` SHORT,
    \`Category\` CHAR(32), \`Set\` CHAR(255), \`Description\` CHAR(255) PRIMARY KEY \`Table\`, \`Column\`)"
# Every table's definition, the _Validation table's own among them, as
# CREATE TABLE statements: `Name` TYPE [NOT NULL] [LOCALIZABLE] a column,
# then PRIMARY KEY.
{
    for table in $(msiinfo tables "$msi" | grep -v '^_'); do
        # (msiinfo fails on a table without rows, after the definition.)
        msiinfo export -s "$msi" "$table" | sed -n 1p || true
    done
    tr -d '\n' <<<"$create_validation"
    echo
} | awk -v rules="$here/validation.txt" '
    BEGIN {
        while ((getline line < rules) > 0) {
            if (line ~ /^#/ || line == "") continue
            n = split(line, f, " ")
            key = f[1] " " f[2]
            for (i = 3; i <= 7; i++) rule[key, i] = (i <= n && f[i] != "-") ? f[i] : ""
            known[key] = 1
        }
    }
    {
        split($0, quoted, "`")
        table = quoted[2]
        body = substr($0, index($0, "(") + 1)
        sub(/ PRIMARY KEY .*/, "", body)
        count = split(body, columns, ", ")
        for (c = 1; c <= count; c++) {
            split(columns[c], part, "`")
            key = table " " part[2]
            if (!(key in known)) { print "finish-msi: validation.txt has no line for " key > "/dev/stderr"; failed = 1; continue }
            nullable = index(part[3], "NOT NULL") ? "N" : "Y"
            # Table Column Nullable MinValue MaxValue KeyTable KeyColumn Category Set Description
            printf "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t\t\n", table, part[2], nullable,
                   rule[key, 4], rule[key, 5], rule[key, 6], rule[key, 7], rule[key, 3]
        }
    }
    END { exit failed }' >>"$idt"
msibuild "$msi" -q "$create_validation" -i "$idt" || { echo "finish-msi: msibuild could not add the _Validation table" >&2; exit 1; }
