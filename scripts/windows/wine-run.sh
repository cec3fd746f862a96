#!/usr/bin/env bash
# Runs one Windows program under Wine with the project's private prefix; the cross build's
# CMAKE_CROSSCOMPILING_EMULATOR (JUCE writes the VST3 moduleinfo.json through it).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
wine_run "$@"
