#!/usr/bin/env bash
# Starts the standalone app with a fresh home folder, waits for its window, interrupts it and
# expects a clean exit within the grace period and the shell's settings file written.
# Usage: standalone-smoke.sh <path of the standalone executable>
set -euo pipefail
app=$1
window_wait_seconds=60
exit_grace_seconds=5

if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi

scratch=$(mktemp -d)
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$XDG_CONFIG_HOME"

"$app" >"$scratch/out.txt" 2>&1 &
pid=$!

found=""
for _ in $(seq 1 $((window_wait_seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
        cat "$scratch/out.txt"
        echo "standalone-smoke: the app exited before showing a window" >&2
        exit 1
    fi
    if xwininfo -root -tree 2>/dev/null | grep -q '"KARUN"'; then
        found=yes
        break
    fi
    sleep 0.1
done
if [ -z "$found" ]; then
    cat "$scratch/out.txt"
    echo "standalone-smoke: no window named KARUN within ${window_wait_seconds} s" >&2
    exit 1
fi

kill -INT "$pid"
exited=""
for _ in $(seq 1 $((exit_grace_seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
        exited=yes
        break
    fi
    sleep 0.1
done
if [ -z "$exited" ]; then
    cat "$scratch/out.txt"
    echo "standalone-smoke: still running ${exit_grace_seconds} s after SIGINT" >&2
    exit 1
fi
status=0
wait "$pid" || status=$?
pid=""
if [ "$status" -ne 0 ]; then
    cat "$scratch/out.txt"
    echo "standalone-smoke: exit status $status after SIGINT" >&2
    exit 1
fi

settings="$HOME/.config/KARUN.settings"
if [ ! -s "$settings" ]; then
    find "$HOME" -type f | sed 's/^/  /'
    echo "standalone-smoke: no settings file at $settings" >&2
    exit 1
fi
echo "standalone-smoke: clean exit, settings written to ~/.config/KARUN.settings"
