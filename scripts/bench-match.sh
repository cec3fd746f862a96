#!/usr/bin/env bash
# The sound matcher's corpus: KARUN kicks of random settings, then the kick samples of Debian's
# hydrogen-drumkits (installed here, read where the package puts them, never copied), each on every
# core and, for the time per kick, on one.
set -euo pipefail
build=${1:-build}
kits=/usr/share/hydrogen/data/drumkits
corpus="$build/bench/karun-match-corpus"

source "$(dirname "$0")/lib/install-packages.sh"
install_packages bench-match hydrogen-drumkits

echo "== random KARUN kicks, every core"
"$corpus"
echo "== random KARUN kicks, one core"
taskset -c 0 "$corpus" --threads 1
echo "== $kits, every core"
"$corpus" --folder "$kits"
echo "== $kits, one core"
taskset -c 0 "$corpus" --folder "$kits" --threads 1
