#!/usr/bin/env bash
# Renders the editor, with a kick just fired so the meters are lit, into a PNG. SNAPSHOT_ARGS replaces
# the kick with other karun-snapshot options (see karun-snapshot --help).
set -euo pipefail
build=${1:-build}
out=${2:-docs/screenshot.png}
source "$(dirname "$0")/lib/temp-home.sh"
"$build/tools/karun-snapshot" --out "$out" ${SNAPSHOT_ARGS:---trigger}
echo "screenshot: $out"
