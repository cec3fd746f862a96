#!/usr/bin/env bash
# Renders the editor, with a kick just fired so the meters are lit, into a PNG.
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshot.png}
source "$(dirname "$0")/lib/temp-home.sh"
"$build/tools/karun-snapshot" --out "$out" ${SNAPSHOT_ARGS:---trigger}
echo "screenshot: $out"
