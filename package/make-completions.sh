#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Zendrel developers
# SPDX-License-Identifier: MIT
# Writes zendrel-scan's completions for bash, zsh and fish from the options
# its --help lists, so that they never name an option the program lacks nor
# miss one it has:
#   package/make-completions.sh ZENDREL_SCAN OUT_DIR
# makes OUT_DIR/zendrel-scan (bash), OUT_DIR/_zendrel-scan (zsh) and
# OUT_DIR/zendrel-scan.fish. An option line of the help reads
#   "  -j, --threads N        read with N threads ..."
# (short name, long name, value, description); the value's name says what to
# complete: FILE a file name, TEXT and N nothing, and the operand DIR a
# directory.
set -euo pipefail
scan=$1
out=$2

help=$("$scan" --help)
# One line an option: SHORT<TAB>LONG<TAB>VALUE<TAB>DESCRIPTION, "-" for none.
# A description that goes on below its option, indented past the names,
# is joined to it.
options=$(awk '
    function flush() { if (option != "") print option; option = "" }
    option != "" && match($0, /^ +[^ -]/) && RLENGTH > 20 { text = $0; sub(/^ +/, " ", text); option = option text; next }
    { flush() }
    END { flush() }
    /^ +(-[a-zA-Z0-9], )?--[a-z0-9-]+/ {
        line = $0
        sub(/^ +/, "", line)
        short = "-"
        if (line ~ /^-[a-zA-Z0-9], /) { short = substr(line, 2, 1); line = substr(line, 5) }
        long = line
        sub(/[ =].*/, "", long)
        long = substr(long, 3)
        line = substr(line, length(long) + 3)
        value = "-"
        if (line ~ /^[ =][A-Z]+/) { value = line; sub(/^[ =]/, "", value); sub(/[^A-Z].*/, "", value) }
        sub(/^[ =]?[A-Z]* +/, "", line)
        option = short "\t" long "\t" value "\t" line
    }' <<<"$help")
[ -n "$options" ] || { echo "make-completions: $scan --help lists no options" >&2; exit 1; }
mkdir -p "$out"

# bash: the options after a dash, a file after an option that takes a FILE,
# nothing after one that takes other values, else a directory. The names
# come one a line, so that a blank or a * in one stays in it.
{
    echo "# zendrel-scan's completion for bash, made from zendrel-scan --help."
    echo "_zendrel_scan() {"
    echo '    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}'
    echo '    # --name=VALUE: bash breaks the word at the =.'
    echo '    if [ "$cur" = = ]; then'
    echo '        cur='
    echo '    elif [ "$prev" = = ] && [ "$COMP_CWORD" -ge 2 ]; then'
    echo '        prev=${COMP_WORDS[COMP_CWORD - 2]}'
    echo '    fi'
    echo '    case $prev in'
    awk -F'\t' '$3 == "FILE" { names = names sep "--" $2 (($1 != "-") ? "|-" $1 : ""); sep = "|" }
        END { if (names != "") printf "    %s)\n        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n        return\n        ;;\n", names }' <<<"$options"
    awk -F'\t' '$3 != "-" && $3 != "FILE" { names = names sep "--" $2 (($1 != "-") ? "|-" $1 : ""); sep = "|" }
        END { if (names != "") printf "    %s)\n        COMPREPLY=()\n        return\n        ;;\n", names }' <<<"$options"
    echo '    esac'
    echo '    if [[ $cur == -* ]]; then'
    printf "        COMPREPLY=(\$(compgen -W '%s' -- \"\$cur\"))\n" \
        "$(awk -F'\t' '{ printf "%s--%s%s", sep, $2, ($1 != "-") ? " -" $1 : ""; sep = " " }' <<<"$options")"
    echo '    else'
    echo '        mapfile -t COMPREPLY < <(compgen -d -- "$cur")'
    echo '    fi'
    echo "}"
    echo "complete -o filenames -F _zendrel_scan zendrel-scan"
} >"$out/zendrel-scan"

# zsh: one _arguments entry an option. A description is quoted for the
# shell and for the entry ([ ] : and \ are its own).
zsh_text() {
    local text=${1//\\/\\\\}
    text=${text//[/\\[}
    text=${text//]/\\]}
    text=${text//:/\\:}
    printf '%s' "${text//\'/\'\\\'\'}"
}
{
    echo "#compdef zendrel-scan"
    echo "# zendrel-scan's completion for zsh, made from zendrel-scan --help."
    echo "_arguments -s -S \\"
    while IFS=$'\t' read -r short long value text; do
        text=$(zsh_text "$text")
        case $value in
        -) action= ;;
        FILE) action=":$value:_files" ;;
        *) action=":$value: " ;;
        esac
        # --help and --version end the command line: nothing goes with them.
        exclusions=
        [[ $long =~ ^(help|version)$ ]] && exclusions='(- *)'
        long_spec=--$long
        short_spec=-$short
        [ "$value" = - ] || { long_spec+='='; short_spec+='+'; }
        if [ "$short" = - ]; then
            echo "    '$exclusions$long_spec[$text]$action' \\"
        else
            [ -n "$exclusions" ] || exclusions="(-$short --$long)"
            echo "    '$exclusions'{$short_spec,$long_spec}'[$text]$action' \\"
        fi
    done <<<"$options"
    echo "    '1:directory:_files -/'"
} >"$out/_zendrel-scan"

# fish: one complete line an option; -r for a value, -F a file name for it,
# -x (-r -f) any other value.
fish_text() {
    local text=${1//\\/\\\\}
    printf '%s' "${text//\'/\\\'}"
}
{
    echo "# zendrel-scan's completion for fish, made from zendrel-scan --help."
    while IFS=$'\t' read -r short long value text; do
        line="complete -c zendrel-scan"
        [ "$short" = - ] || line+=" -s $short"
        line+=" -l $long"
        case $value in
        -) ;;
        FILE) line+=" -r -F" ;;
        *) line+=" -x" ;;
        esac
        echo "$line -d '$(fish_text "$text")'"
    done <<<"$options"
    echo "complete -c zendrel-scan -f -a '(__fish_complete_directories)'"
} >"$out/zendrel-scan.fish"
