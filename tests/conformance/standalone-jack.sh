#!/usr/bin/env bash
# The standalone app on a JACK server of its own (dummy driver, 128 frames at 48 kHz), with JACK
# chosen in its settings file. It must appear as a client with a MIDI input and two audio outputs,
# play notes sent to that input at known frames exactly as karun-render renders the same triggers,
# also once the server's buffer size has changed under it, and quit cleanly on SIGTERM. The server runs in sync mode, where a late cycle is late but never
# lost, so the comparison holds however the machine schedules. It asks for real-time scheduling and
# runs without it where that is not permitted; with it, any xrun fails the test. Without it the
# xruns are counted and reported only: then they come from the machine's scheduler (a loaded machine
# wakes a thread milliseconds late, 128 frames are 2.7 ms), not from the app.
# The Widener is off: stopped, as in the app, its modulation runs freely from the app's start, and
# the app's start is no frame the probe knows.
# Usage: standalone-jack.sh <standalone executable> <karun_settings_state> <karun_jack_probe> <karun-render>
set -euo pipefail
app=$1
state_tool=$2
probe=$3
render=$4
rate=48000
period=128
resized_period=256
sound=(st_width=0)
# Frames after the recording's start: a cycle's first frame, mid-cycle, a cycle's last frame, and
# notes while earlier kicks still sound.
triggers=(0:36 6000:48 12800:36 25727:40 40000:36)
length_seconds=1.5
# The recording must equal the render bit for bit.
tolerance=0
server_wait_seconds=10
exit_grace_seconds=5
# From the outputs' connection to a running callback, with room for a slow machine.
running_wait_seconds=1

source "$(dirname "$0")/../../scripts/lib/temp-home.sh"
jackd_pid=""
app_pid=""
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill -KILL "$app_pid" 2>/dev/null || true
    fi
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2>/dev/null || true
        wait "$jackd_pid" 2>/dev/null || true
    fi
    temp_home_cleanup
}
trap cleanup EXIT

fail() {
    for log in jackd app; do
        [ -s "$scratch/$log.txt" ] && { echo "--- $log"; cat "$scratch/$log.txt"; }
    done
    echo "standalone-jack: $*" >&2
    exit 1
}

started=$(date +%s%N)
# A server name of its own, so that parallel runs and a user's server are never touched.
export JACK_DEFAULT_SERVER="karun-test-$$-$RANDOM"
# No sound card either, whatever the machine has: the app's ALSA side finds no device.
export ALSA_CONFIG_PATH="$scratch/no-alsa.conf"
jackd --sync -n "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p "$period" >"$scratch/jackd.txt" 2>&1 &
jackd_pid=$!
for _ in $(seq 1 $((server_wait_seconds * 10))); do
    kill -0 "$jackd_pid" 2>/dev/null || fail "jackd exited at start"
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp >/dev/null 2>&1 || fail "jackd did not answer within ${server_wait_seconds} s"

state=$("$state_tool" --state "${sound[@]}") || fail "cannot make the plug-in state"
cat >"$HOME/.config/KARUN.settings" <<SETTINGS
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName="system"
                 audioDeviceRate="$rate" audioDeviceBufferSize="$period"/>
  </VALUE>
  <VALUE name="filterState" val="$state"/>
</PROPERTIES>
SETTINGS

render_args=(--rate "$rate" --block "$period" --length "$length_seconds" --out "$scratch/reference.wav")
for assignment in "${sound[@]}"; do
    render_args+=(--set "$assignment")
done
for trigger in "${triggers[@]}"; do
    render_args+=(--trigger "$trigger")
done
"$render" "${render_args[@]}" >/dev/null || fail "karun-render failed"

# Starts the app; its JACK client and ports appear when the probe sees them.
start_app() {
    CI=true "$app" >>"$scratch/app.txt" 2>&1 &
    app_pid=$!
}

# SIGTERM must end the app cleanly, its JACK client closed on the way.
stop_app() {
    kill -TERM "$app_pid"
    for _ in $(seq 1 $((exit_grace_seconds * 20))); do
        kill -0 "$app_pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$app_pid" 2>/dev/null && fail "the app still runs ${exit_grace_seconds} s after SIGTERM"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "the app's exit status is $status after SIGTERM"
}

start_app
"$probe" KARUN "$scratch/reference.wav" "$tolerance" "${triggers[@]}" || fail "the probe failed"

ports=$(jack_lsp -t KARUN 2>/dev/null | tr '\t' ' ' | paste -sd ' ' -)
for expected in "KARUN:midi_in *8 bit raw midi" "KARUN:out_1 *32 bit float mono audio" \
    "KARUN:out_2 *32 bit float mono audio"; do
    grep -q "$expected" <<<"$ports" || fail "no port '$expected' among: $ports"
done
[ "$(jack_lsp KARUN | wc -l)" -eq 3 ] || fail "the app has other ports than midi_in, out_1, out_2: $(jack_lsp KARUN)"
stop_app
jack_lsp KARUN 2>/dev/null | grep -q . && fail "the app's ports stay after it quit"

# The server's buffer size changes under a running app, before its first note (a kick's noise
# depends on how many came before): it must play as exactly at the new size.
start_app
# Running: its outputs are connected to the sound card's inputs once the device is open.
for _ in $(seq 1 $((server_wait_seconds * 10))); do
    jack_lsp -c KARUN:out_2 2>/dev/null | grep -q 'system:playback_2' && break
    sleep 0.1
done
sleep "$running_wait_seconds"
jack_bufsize "$resized_period" >/dev/null 2>&1 || fail "jack_bufsize $resized_period failed"
"$probe" KARUN "$scratch/reference.wav" "$tolerance" "${triggers[@]}" ||
    fail "the probe failed after the buffer size changed to $resized_period"
stop_app

xruns=$(grep -c 'XRun' "$scratch/jackd.txt" || true)
scheduling="real-time scheduling"
if grep -q 'Cannot use real-time scheduling' "$scratch/jackd.txt"; then
    scheduling="no real-time scheduling (xruns not counted as failures)"
else
    [ "$xruns" -eq 0 ] || fail "jackd reported $xruns xruns with real-time scheduling"
fi
now=$(date +%s%N)
echo "standalone-jack: $period-frame, then $resized_period-frame buffers at $rate Hz, $scheduling, $xruns xruns reported by jackd," \
    "$(((now - started) / 1000000)) ms in all"
