#!/usr/bin/env bash
# Runs every CTest test under a private virtual display, with a throw-away home folder
# so no test can touch the real user's presets.
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/lib/temp-home.sh"
"${headless[@]}" ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$(nproc)" --timeout 600
