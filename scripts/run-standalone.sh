#!/usr/bin/env bash
# Starts the standalone app; without a display it runs under a virtual one.
set -euo pipefail
build=${1:-build}
app="$build/KARUN_artefacts/Release/Standalone/KARUN"
if [ -n "${DISPLAY:-}" ]; then
    exec "$app"
fi
echo "run-standalone: no DISPLAY, starting KARUN under Xvfb"
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app"
