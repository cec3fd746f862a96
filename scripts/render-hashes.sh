#!/usr/bin/env bash
# Renders every factory preset, and a few variants (rates, block sizes, every overdrive curve, the
# widener, rumble, delay and dirt pushed), with karun-render and prints one hash per render, sorted.
# Run it before and after a change meant to keep the sound to the bit and compare the two lists.
# The hashes hold for one machine only: the C library picks its math routines by CPU.
# Usage: scripts/render-hashes.sh [BUILD_DIR] > hashes.txt
set -euo pipefail
r="${1:-build}/tools/karun-render"
[ -x "$r" ] || { echo "render-hashes: no $r (build first)" >&2; exit 1; }
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
run() { local name=$1; shift; "$r" "$@" --out "$tmp/$name.wav" >/dev/null 2>&1 || { echo "$name FAILED"; return; }; echo "$name $(cat "$tmp/$name.wav" "$tmp/l$name-"* 2>/dev/null | sha256sum | cut -c1-16)"; }
{
for p in $(seq 0 99); do
  run "p$p" --preset "$p" --length 1.5 --trigger 0:36 --trigger 30000:48 --layers "$tmp/lp$p-" &
  if (( p % 12 == 11 )); then wait; fi
done; wait
for p in 0 20 37 55 81; do
  run "p$p-r44" --preset "$p" --rate 44100 --length 1 &
  run "p$p-r96" --preset "$p" --rate 96000 --length 1 &
  run "p$p-r192" --preset "$p" --rate 192000 --length 0.5 &
  run "p$p-b64" --preset "$p" --block 64 --length 1 --trigger 0:36 --trigger 100:40 --trigger 4000:60 &
  run "p$p-b37" --preset "$p" --block 37 --length 1 --trigger 0:30 --trigger 1000:50 &
  wait
done
for p in 0 20 55; do
  run "p$p-wide" --preset "$p" --set st_width=1 --set rb_amount=1 --set st_wet=0.5 --set bc_crush=0.5 --set bc_rate=11000 --set bc_softclip=1 --length 1.5 &
  run "p$p-od1" --preset "$p" --set od_mode=1 --set od_mix=1 --set od_drive=1 --set l1_pan=-0.5 --set eq_low=6 --set eq_high=-4 --length 1 &
  run "p$p-od2" --preset "$p" --set od_mode=2 --set od_mix=1 --length 1 &
  run "p$p-od3" --preset "$p" --set od_mode=3 --set od_mix=1 --length 1 &
  wait
done
} | sort
