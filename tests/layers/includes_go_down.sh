#!/usr/bin/env bash
# Checks that the source folders include one way down. The folders are floors, from top to bottom
# app, dialogs, config, settings, files: a file of a floor may include the headers of its own floor
# and of the floors below it, never one of a floor above it. Only quoted includes are read
# ("settings/settings.h"); system includes (<...>) are free. A quoted include of a folder that is
# no floor fails as well, so that a new folder gets its place among the floors on purpose; and the
# tests are never included by the program's own code. Prints every floor with the floors its
# files include.
#
# Usage: includes_go_down.sh SOURCE_ROOT
# Exits 1 after printing each offending file:line: include with the reason.
set -euo pipefail

root=${1:?usage: includes_go_down.sh SOURCE_ROOT}
floors=(app dialogs config settings files)

# The depth of a floor, 0 at the top; nothing for a folder that is no floor.
depth_of() {
    local i
    for i in "${!floors[@]}"; do [[ ${floors[i]} == "$1" ]] && echo "$i"; done
    return 0
}

# The files of a floor that can hold includes: sources, headers, resource scripts and templates.
sources_of() {
    find "$root/$1" -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' \
        -o -name '*.inl' -o -name '*.rc' -o -name '*.dlg' -o -name '*.h.in' \) | sort
}

# "line:name" for each quoted include of a file.
quoted_includes() {
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" |
        sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/' || true
}

# The path from the source root of the file an include names: the file beside the includer when
# there is one or the name has no folder, else the name read from the source root.
named_path() {
    local file=$1 name=$2 beside
    beside=$(dirname "$file")/$name
    if [[ -e $beside || $name != */* ]]; then
        realpath -ms --relative-to="$root" "$beside"
    else
        realpath -ms --relative-to="$root" "$root/$name"
    fi
}

# The folder at the head of a path from the source root; "." for a file at the root itself.
folder_of() {
    if [[ $1 == */* ]]; then echo "${1%%/*}"; else echo .; fi
}

# Why a file of the floor FROM may not include one of the folder TO; nothing when it may.
objection() {
    local from=$1 to=$2 depth
    case $to in
        tests) echo "the program's code never includes the tests"; return ;;
        ..) echo "it reaches outside the source root"; return ;;
        .) echo "a file at the source root is on no floor"; return ;;
    esac
    depth=$(depth_of "$to")
    if [[ -z $depth ]]; then
        echo "$to/ is no floor: give it its place in the floors of includes_go_down.sh first"
    elif ((depth < $(depth_of "$from"))); then
        echo "$to is a floor above $from"
    fi
}

declare -A reached=()
offences=()
for floor in "${floors[@]}"; do
    if [[ ! -d $root/$floor ]]; then
        echo "No floor $floor in $root" >&2
        exit 1
    fi
    while IFS= read -r file; do
        while IFS=: read -r line name; do
            to=$(folder_of "$(named_path "$file" "$name")")
            [[ $to == "$floor" ]] || reached[$floor $to]=1
            reason=$(objection "$floor" "$to")
            [[ -z $reason ]] || offences+=("  ${file#"$root"/}:$line: #include \"$name\": $reason")
        done < <(quoted_includes "$file")
    done < <(sources_of "$floor")
done

for floor in "${floors[@]}"; do
    below=()
    for to in "${floors[@]}"; do [[ -z ${reached[$floor $to]-} ]] || below+=("$to"); done
    while read -r from to; do
        [[ $from != "$floor" || -n $(depth_of "$to") ]] || below+=("$to")
    done < <(printf '%s\n' "${!reached[@]}" | sort)
    echo "$floor -> ${below[*]:-(no other floor)}"
done

if ((${#offences[@]})); then
    echo "Includes that do not go down:"
    printf '%s\n' "${offences[@]}"
    exit 1
fi
