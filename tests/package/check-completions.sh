#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# zendrel-scan's shell completions, as the build made them, against the
# options its --help lists:
#   tests/package/check-completions.sh ZENDREL_SCAN COMPLETIONS_DIR
# zendrel-scan knows every option its --help lists; bash, fish and zsh, each
# driven as on a Tab, complete a dash to exactly those options, a FILE value
# to files, a TEXT value to nothing and the operand to directories. A shell
# that is not installed is left out (scripts/install-deps.sh package
# installs zsh and fish).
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
# The completions follow --help; --help follows the option table: zendrel-scan
# knows every option it lists.
while read -r option; do
    ! "$scan" "$option" --version 2>&1 | grep -q 'unknown option' || fail "--help lists $option, which zendrel-scan does not know"
done <"$scratch/help.txt"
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
mkdir -p "$scratch/odd/two words" "$scratch/odd/st*r"
(cd "$scratch/odd" && bash_completes -r '') | offers bash "names with a blank and a *" <(printf '%s\n' 'st*r' 'two words')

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
    # An interactive zsh on a terminal of its own (zpty), with compinit
    # finding _zendrel-scan: the words are typed, then Tab; what the screen
    # shows comes back without its escapes. The line is then run as a no-op
    # with a marker, whose output ends the reading.
    zsh_completes() {
        zsh -f -c '
            zmodload zsh/zpty
            read_until() {
                local out i
                for i in {1..200}; do
                    zpty -r -t z out && screen+=$out
                    [[ $screen == *$1* ]] && return 0
                    sleep 0.1
                done
                print -u2 "no $1 from zsh"; return 1
            }
            screen=
            zpty z "zsh -f -i"
            zpty -w z "PS1=\"%% \" fpath=($1 \$fpath); autoload -U compinit; compinit -u -D; LISTMAX=0"
            zpty -w z "echo READY-\$((6 * 7))"
            read_until READY-42 || exit 1
            screen=
            zpty -w -n z "$2"$'"'"'\t'"'"'
            zpty -w -n z $'"'"'\C-e;: END\C-a: \n'"'"'
            zpty -w z "echo END-\$((6 * 7))"
            read_until $'"'"'\nEND-42'"'"' || exit 1
            zpty -d z
            print -r -- "$screen"' zsh "$completions" "$1" | tr '\r' '\n' | sed 's/\x1b\[[0-9;?]*[A-Za-z]//g'
    }
    # A dash lists every option beside its description.
    zsh_completes 'zendrel-scan -' | grep -F ' -- ' | sed 's/ -- .*//' | grep -oE -- '--?[a-zA-Z0-9][a-z0-9-]*' |
        offers zsh "a dash" "$scratch/help.txt"
    zsh_completes 'zendrel-scan --self-test ' | grep -qE '^cases\.txt +sub/ *$' ||
        fail "zsh does not complete a case file"
    zsh_completes 'zendrel-scan -r ' | grep -qF 'zendrel-scan -r sub/' ||
        fail "zsh does not complete the directory"
    zsh_completes 'zendrel-scan --include-files ' | grep -qF 'zendrel-scan --include-files ;: END' ||
        fail "zsh completes a pattern"
else
    echo "completions: zsh is not installed; its completion was not tried"
fi
echo "completions: bash, fish and zsh complete zendrel-scan's options"
