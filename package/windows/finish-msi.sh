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
# - A major upgrade that also replaces the same version: Windows Installer
#   compares the first three fields of a version alone, so 1.0.0.2 counts as
#   the same version as 1.0.0.1 and, found by wixl's upgrade row (older
#   versions only), would install beside it. The row is made inclusive of
#   this version (attributes 0x201: migrate features, maximum inclusive).
set -euo pipefail
msi=$1
version=$2
upgrade_code=$3

queries=(
    "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'"
    "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`)
         VALUES ('$upgrade_code', '$version', 513, 'WIX_UPGRADE_DETECTED')"
    "CREATE TABLE \`Environment\` (\`Environment\` CHAR(72) NOT NULL, \`Name\` CHAR(255) NOT NULL LOCALIZABLE,
         \`Value\` CHAR(255) LOCALIZABLE, \`Component_\` CHAR(72) NOT NULL PRIMARY KEY \`Environment\`)"
    "INSERT INTO \`Environment\` (\`Environment\`, \`Name\`, \`Value\`, \`Component_\`)
         VALUES ('ZendrelOnPath', '=-*PATH', '[~];[INSTALLDIR]', 'ZendrelScanExe')"
    "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('RemoveEnvironmentStrings', 3300)"
    "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Sequence\`) VALUES ('WriteEnvironmentStrings', 5200)"
)
# msibuild runs one query per call (it takes no second -q).
for query in "${queries[@]}"; do
    msibuild "$msi" -q "$query" || { echo "finish-msi: msibuild failed on: $query" >&2; exit 1; }
done
