#!/usr/bin/env bash
# Renders each dialog of the preset browser, and the standalone app's no-device notice, over the
# editor into docs/dialog-<name>.png for the README's user guide.
set -euo pipefail
build=${1:-build}
docs=${2:-docs}
for dialog in save slot-list replace delete import-full import-bank import-error no-audio browser; do
    xvfb-run -a -s "-screen 0 1920x1080x24" "$build/tools/karun-snapshot" --dialog "$dialog" --width 1152 \
        --out "$docs/dialog-$dialog.png"
    echo "screenshot: $docs/dialog-$dialog.png"
done
