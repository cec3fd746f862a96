#!/usr/bin/env bash
# The README's pictures: every one it shows is in the table `make screenshot` renders, and every line
# of that table renders (into a scratch folder). The snapshot options the table relies on draw what
# they promise: a hint differs from a plain render, a crop has the size it asks for, and a bad crop
# is named.
# Usage: pictures.sh <source folder> <build folder>
set -euo pipefail
source_dir=$1
build=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

fail() {
    echo "pictures: $*" >&2
    exit 1
}

bash "$source_dir/scripts/pictures.sh" --check "$source_dir/README.md" "$build" "$out" >/dev/null

source "$source_dir/scripts/lib/temp-home.sh"
snapshot() { "${headless[@]}" "$build/tools/karun-snapshot" "$@"; }
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%d x %d", $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }'; }

snapshot --out "$out/plain.png"
snapshot --hover l2_penv --out "$out/hover.png"
! cmp -s "$out/plain.png" "$out/hover.png" || fail "--hover l2_penv draws no hint"

snapshot --width 2688 --crop 10,20,300,100 --out "$out/crop.png"
[[ $(png_size "$out/crop.png") == "600 x 200" ]] || fail "--crop 10,20,300,100 at 2688 is $(png_size "$out/crop.png")"

for bad in 1300,0,100,100 0,0,0,10 1,2,3 a,b,c,d; do
    if message=$(snapshot --crop "$bad" --out "$out/bad.png" 2>&1); then
        fail "--crop $bad was accepted"
    fi
    [[ $message == *"--crop $bad"* ]] || fail "--crop $bad: the message does not name it: $message"
done
echo "pictures: the README's pictures all render"
