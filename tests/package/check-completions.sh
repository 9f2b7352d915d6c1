#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# zendrel-scan's shell completions, as the build made them, against the
# options its --help lists:
#   tests/package/check-completions.sh ZENDREL_SCAN COMPLETIONS_DIR
# bash and fish complete a dash to exactly those options, a FILE value to
# files, a TEXT value to nothing and the operand to directories; zsh's spec
# parses and names exactly those options. A shell that is not installed is
# left out (scripts/install-deps.sh package installs zsh and fish).
set -euo pipefail
scan=$1
completions=$(cd "$2" && pwd)
fail() { echo "completions: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Something of each kind to complete: a directory, a file, a case file.
mkdir "$scratch/tree" "$scratch/tree/sub"
touch "$scratch/tree/cases.txt"
cd "$scratch/tree"

"$scan" --help | grep -oE '(^|[ ,])--?[a-zA-Z0-9][a-z0-9-]*' | tr -d ' ,' | LC_ALL=C sort -u >"$scratch/help.txt"
[ "$(wc -l <"$scratch/help.txt")" -gt 10 ] || fail "zendrel-scan --help lists no options"
# The words a shell offered (one a line), against the EXPECTED ones.
offers() {
    local shell=$1 what=$2 expected=$3
    tr -d '\r' | LC_ALL=C sort -u | diff -u "$expected" - ||
        fail "$shell completes $what to other words (- expected, + offered)"
}

# bash: the function that `complete` names, called as the shell calls it.
bash_completes() {
    bash -c '. "$1"; complete -p zendrel-scan >/dev/null || exit 3
        shift; COMP_WORDS=(zendrel-scan "$@"); COMP_CWORD=$#; _zendrel_scan
        [ ${#COMPREPLY[@]} -eq 0 ] || printf "%s\n" "${COMPREPLY[@]}"' bash "$completions/zendrel-scan" "$@"
}
bash_completes - | offers bash "a dash" "$scratch/help.txt"
bash_completes --self-test '' | offers bash "a case file" <(printf '%s\n' cases.txt sub)
bash_completes --self-test = c | offers bash "--self-test=c" <(echo cases.txt)
bash_completes --include-files '' | offers bash "a pattern" /dev/null
bash_completes -r '' | offers bash "the directory" <(echo sub)

if command -v fish >/dev/null; then
    fish -n "$completions/zendrel-scan.fish" || fail "fish rejects zendrel-scan.fish"
    fish_completes() {
        fish --no-config -c "source '$completions/zendrel-scan.fish'; complete -C '$1'" | cut -f 1
    }
    fish_completes 'zendrel-scan -' | offers fish "a dash" "$scratch/help.txt"
    fish_completes 'zendrel-scan --self-test ' | offers fish "a case file" <(printf '%s\n' cases.txt sub/)
    fish_completes 'zendrel-scan --include-files ' | offers fish "a pattern" /dev/null
    fish_completes 'zendrel-scan -r ' | offers fish "the directory" <(echo sub/)
else
    echo "completions: fish is not installed; its completion was not tried"
fi

if command -v zsh >/dev/null; then
    zsh -n "$completions/_zendrel-scan" || fail "zsh rejects _zendrel-scan"
    # Every option of the spec lines (one an option), in their specs and
    # exclusion lists.
    grep "^    '" "$completions/_zendrel-scan" | grep -oE "[ '{,()]--?[a-zA-Z0-9][a-z0-9-]*" | cut -c 2- |
        offers zsh "its options" "$scratch/help.txt"
else
    echo "completions: zsh is not installed; its completion was not tried"
fi
echo "completions: bash, fish and zsh complete zendrel-scan's options"
