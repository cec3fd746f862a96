#!/usr/bin/env bash
# The Windows build's checks under Wine (`make windows-check`), on a private Xvfb and the project's
# private Wine prefix:
#   1. Steinberg's validator for Windows, extensive tests, on KARUN.vst3: no failure;
#   2. KARUN.exe started for 20 s: the editor it draws matches the Linux app's on the same screen;
#   3. the JUCE-free engine and model tests, cross-built, under Wine (engine-tests.sh).
# Screenshots and logs stay in <windows build>/windows-check.
# Usage: check.sh [windows build, default build-windows] [linux build, default build]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
windows_build=${1:-build-windows}
linux_build=${2:-build}
artefacts="$windows_build/KARUN_artefacts/Release"
vst3="$artefacts/VST3/KARUN.vst3"
exe="$artefacts/Standalone/KARUN.exe"
linux_app="$linux_build/KARUN_artefacts/Release/Standalone/KARUN"
app_seconds=20
window_wait_seconds=60
# The editor opens at design size on this screen (see tests/conformance/standalone-smoke.sh).
design_width=1344
design_height=714
shot_tool="$root/scripts/windows/editor-shot.py"

fail() {
    echo "windows-check: FAILED: $*" >&2
    exit 1
}
for f in "$vst3/Contents/x86_64-win/KARUN.vst3" "$exe"; do
    [ -f "$f" ] || fail "no $f (run make windows)"
done
[ -x "$linux_app" ] || fail "no Linux app at $linux_app (run make build)"

source "$root/scripts/lib/versions.sh"
export KARUN_CACHE
source "$root/scripts/windows/wine-env.sh"
# The throw-away home is the Linux app's alone: Wine, ccache and the cross build keep the real one.
real_home=$HOME real_config=${XDG_CONFIG_HOME:-}
source "$root/scripts/lib/temp-home.sh"
app_home=$HOME
export HOME=$real_home
if [ -n "$real_config" ]; then export XDG_CONFIG_HOME=$real_config; else unset XDG_CONFIG_HOME; fi
out="$root/$windows_build/windows-check"
rm -rf "$out"
mkdir -p "$out"

app_pid=""
cleanup() {
    for p in $app_pid; do
        kill -KILL "$p" 2>/dev/null || true
    done
    xvfb_stop
    temp_home_cleanup
}
trap cleanup EXIT

started=$(date +%s%N)
step_start=$started
step_done() {
    local now
    now=$(date +%s%N)
    printf 'windows-check: %s (%d.%d s)\n' "$1" $(((now - step_start) / 1000000000)) $(((now - step_start) / 100000000 % 10))
    step_start=$now
}

validator=$(bash "$root/scripts/windows/build-validator.sh") || fail "Steinberg's validator for Windows did not build"
step_done "validator.exe ready"

# A display of its own whatever the caller has (CI has none): the server picks a free number.
xvfb_start "$out/xvfb.txt" || fail "no private display"
# No sound card for either app, whatever the machine has: both show the same no-device notice.
export ALSA_CONFIG_PATH="$scratch/no-alsa.conf"
wine_prefix
# The Wine programs that stay for the session (services, the desktop window) start with the first
# client and keep its output: give them a log rather than this terminal.
wineserver -p10 >/dev/null 2>&1 || true
"$KARUN_WINE" wineboot >"$out/wine.txt" 2>&1 || fail "Wine did not start (log $out/wine.txt)"
step_done "Xvfb on $DISPLAY and the Wine prefix ready"

# The plug-in's and the app's settings and user presets live in the prefix: each program starts
# from none, as the Linux ones do in a throw-away home.
appdata="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Roaming"

# ---- 1. The validator -------------------------------------------------------------------------
rm -rf "$appdata/KARUN.settings" "$appdata/DrevikAudio"
status=0
"$KARUN_WINE" "$validator" -e "$(winepath -w "$vst3" 2>/dev/null)" >"$out/validator.txt" 2>&1 || status=$?
summary=$(grep -E '^ *Result: [0-9]+ tests passed, [0-9]+ tests failed' "$out/validator.txt" | tail -n 1 | sed 's/^ *//' || true)
if [ -z "$summary" ]; then
    tail -n 40 "$out/validator.txt" >&2
    fail "the validator printed no result (exit status $status)"
fi
echo "windows-check: validator: $summary"
if [ "$status" -ne 0 ] || ! [[ $summary =~ ", 0 tests failed" ]]; then
    grep -E '\[(Failed|Error)\]|ERROR' "$out/validator.txt" | head -n 40 >&2 || true
    fail "the validator found failures in KARUN.vst3 (exit status $status; log $out/validator.txt)"
fi
step_done "validator -e KARUN.vst3"

# ---- 2. The app's editor ----------------------------------------------------------------------
# Waits for a visible window named KARUN of at least design size whose geometry has settled; sets
# window, WIDTH, HEIGHT.
await_window() {
    local pid=$1 previous="" geometry
    window=""
    for _ in $(seq 1 $((window_wait_seconds * 4))); do
        kill -0 "$pid" 2>/dev/null || return 1
        window=$(xdotool search --onlyvisible --name '^KARUN$' 2>/dev/null | head -n 1 || true)
        if [ -n "$window" ]; then
            geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' ' || true)
            if [ -n "$geometry" ] && [ "$geometry" = "$previous" ]; then
                eval "$geometry"
                [ "$WIDTH" -ge "$design_width" ] && [ "$HEIGHT" -ge "$design_height" ] && return 0
            fi
            previous=$geometry
        fi
        sleep 0.25
    done
    return 1
}

stop_app() {
    kill -TERM "$app_pid" 2>/dev/null || true
    for _ in $(seq 1 50); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=""
}

# The Linux app first, as the reference: JUCE draws its frame itself, with the editor centred
# and at the bottom.
HOME=$app_home XDG_CONFIG_HOME=$app_home/.config "$linux_app" >"$out/linux-app.txt" 2>&1 &
app_pid=$!
await_window "$app_pid" || fail "the Linux app showed no window at design size within ${window_wait_seconds} s"
# Time for the pictures of the first editor and its first paint.
sleep 3
linux_left=$(((WIDTH - design_width) / 2))
linux_top=$((HEIGHT - design_height - linux_left))
python3 "$shot_tool" capture "$window" "$out/linux-window.ppm" || fail "cannot capture the Linux app's window"
stop_app
step_done "Linux app's screenshot"

rm -rf "$appdata/KARUN.settings" "$appdata/DrevikAudio"
exe_started=$(date +%s)
"$KARUN_WINE" "$(winepath -w "$exe" 2>/dev/null)" >"$out/windows-app.txt" 2>&1 &
app_pid=$!
await_window "$app_pid" || { tail -n 20 "$out/windows-app.txt" >&2; fail "KARUN.exe showed no window at design size within ${window_wait_seconds} s"; }
remaining=$((app_seconds - ($(date +%s) - exe_started)))
[ "$remaining" -gt 0 ] && sleep "$remaining"
kill -0 "$app_pid" 2>/dev/null || fail "KARUN.exe exited within ${app_seconds} s"
python3 "$shot_tool" capture "$window" "$out/windows-window.ppm" || fail "cannot capture KARUN.exe's window"
stop_app
rm -rf "$appdata/KARUN.settings" "$appdata/DrevikAudio"
step_done "KARUN.exe for ${app_seconds} s and its screenshot"

compare_status=0
python3 "$shot_tool" compare "$out/linux-window.ppm" "$linux_left" "$linux_top" "$out/windows-window.ppm" "$out" \
    || compare_status=$?
rm -f "$out"/*.ppm
[ "$compare_status" -eq 0 ] || fail "KARUN.exe's editor differs from the Linux app's (see $out/difference.png)"
step_done "editor screenshots compared"

# ---- 3. The sound core ------------------------------------------------------------------------
bash "$root/scripts/windows/engine-tests.sh" >"$out/engine-tests.txt" 2>&1 \
    || { tail -n 60 "$out/engine-tests.txt" >&2; fail "the JUCE-free tests under Wine (log $out/engine-tests.txt)"; }
grep -E "tests passed|leaving out" "$out/engine-tests.txt" | sed 's/^/windows-check: engine tests: /'
step_done "JUCE-free tests cross-built and run under Wine"

now=$(date +%s%N)
echo "windows-check: passed in $(((now - started) / 1000000000)) s"
