#!/usr/bin/env bash
# Checks that the files of a static library stand on one another: each member object's undefined
# symbols are matched with the functions the other members define, which gives the calls from
# file to file, and those must sort into layers, with no file calling back into one that calls it,
# directly or around a circle. Prints every file with the files it calls.
#
# Usage: call_layers.sh NM LIBRARY [CALLER>CALLEE ...]
# Each CALLER>CALLEE pair names a call between two members that is left out of the check.
set -euo pipefail

nm_tool=$1
library=$2
shift 2

# "member symbol kind" for every global symbol, kind T (a function defined there) or U (used).
symbols=$("$nm_tool" -g "$library" | awk '
    /^[^ ]+:$/ { member = substr($0, 1, length($0) - 1); sub(/\.o(bj)?$/, "", member); next }
    NF == 3 && $2 == "T" { print member, $3, "T" }
    NF == 2 && $1 == "U" { print member, $2, "U" }')

# "caller callee" for each pair of members where the first uses a function the second defines.
calls=$(awk '
    $3 == "T" { owner[$2] = $1; next }
    { used[$1 " " $2] = 1 }
    END {
        for (key in used) {
            split(key, part, " ")
            if ((part[2] in owner) && owner[part[2]] != part[1]) print part[1], owner[part[2]]
        }
    }' <<<"$symbols" | sort -u)

for pair in "$@"; do
    calls=$(grep -v -x -F "${pair%%>*} ${pair#*>}" <<<"$calls" || true)
done

awk '{ callees[$1] = callees[$1] " " $2 } END { for (f in callees) print f " ->" callees[f] }' <<<"$calls" | sort

if ! loops=$(tsort <<<"$calls" 2>&1 >/dev/null); then
    echo "Files that call each other:"
    sed -n 's/^tsort: \([^:]*\)$/  \1/p' <<<"$loops"
    exit 1
fi
