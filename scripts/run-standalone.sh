#!/usr/bin/env bash
# Starts the standalone app; without a display it runs under a virtual one.
set -euo pipefail
build=${1:-build}
app="$build/KARUN_artefacts/Release/Standalone/KARUN"
if [ -n "${DISPLAY:-}" ]; then
    exec "$app"
fi
echo "run-standalone: no DISPLAY, starting KARUN under Xvfb"
source "$(dirname "$0")/lib/xvfb.sh"
exec "${headless[@]}" "$app"
