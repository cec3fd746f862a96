#!/usr/bin/env bash
# Renders the editor, with a kick just fired so the meters are lit, into a PNG.
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshot.png}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
HOME="$scratch" XDG_CONFIG_HOME="$scratch/.config" "$build/tools/karun-snapshot" --out "$out" ${SNAPSHOT_ARGS:---trigger}
echo "screenshot: $out"
