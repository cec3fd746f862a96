#!/usr/bin/env bash
# Renders every picture of scripts/pictures.txt with the built karun-snapshot, each on a private
# display with a throw-away home folder.
#   pictures.sh [BUILD] [OUT]        render into OUT (default docs)
#   pictures.sh --check README BUILD OUT
#                                    also fail when README shows a docs/ picture the table lacks
set -euo pipefail
here=$(dirname "$0")
readme=
if [[ ${1:-} == --check ]]; then
    readme=$2
    shift 2
fi
build=${1:-build}
out=${2:-docs}
table="$here/pictures.txt"
source "$here/lib/temp-home.sh"
mkdir -p "$out"

names=()
while read -r name args; do
    [[ -z $name || $name == \#* ]] && continue
    names+=("$name")
done <"$table"

status=0
if [[ -n $readme ]]; then
    while read -r shown; do
        if ! printf '%s\n' "${names[@]}" | grep -qxF "$shown"; then
            echo "pictures: $readme shows docs/$shown, which $table does not make" >&2
            status=1
        fi
    done < <(grep -o 'docs/[A-Za-z0-9._-]*\.png' "$readme" | sed 's|^docs/||' | sort -u)
fi

while read -r name args; do
    [[ -z $name || $name == \#* ]] && continue
    # shellcheck disable=SC2086 # the table's arguments are words
    if "${headless[@]}" "$build/tools/karun-snapshot" $args --out "$out/$name"; then
        echo "pictures: $out/$name"
    else
        echo "pictures: $name (karun-snapshot $args) failed" >&2
        status=1
    fi
done <"$table"
exit $status
