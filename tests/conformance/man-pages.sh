#!/usr/bin/env bash
# Every program the package puts in bin/ has a manual page under share/man/man1 that man reads
# without a warning and that names the program.
# Usage: man-pages.sh <build folder>
set -euo pipefail
build=$1

fail() {
    echo "man-pages: $*" >&2
    exit 1
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cmake --install "$build" --prefix "$stage" >/dev/null
programs=("$stage"/bin/*)
[ "${#programs[@]}" -gt 0 ] && [ -e "${programs[0]}" ] || fail "the install tree has no programs"
for program in "${programs[@]}"; do
    name=$(basename "$program")
    page="$stage/share/man/man1/$name.1.gz"
    [ -f "$page" ] || fail "bin/$name has no manual page (share/man/man1/$name.1.gz)"
    warnings=$(zcat "$page" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff fails on $name.1: $warnings"
    [ -z "$warnings" ] || fail "$name.1: $warnings"
    zcat "$page" | groff -man -Tutf8 2>/dev/null | grep -q "^ *$name - " || fail "$name.1 does not name $name"
done
echo "man-pages: ${#programs[@]} programs, each with its manual page"
