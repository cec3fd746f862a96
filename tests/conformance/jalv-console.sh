#!/usr/bin/env bash
# The LV2 plug-in in jalv's console (jalv 1.6), on a JACK server of its own (dummy driver, sync
# mode). jalv must find every parameter of the table by its symbol, take values for them with
# `-c SYMBOL=VALUE` (sent to the plug-in as patch:Set messages), and the plug-in must then play notes
# exactly as karun-render renders the same values and triggers, bit for bit.
# What jalv 1.6's console cannot do for any plug-in that describes its parameters as properties,
# and so is not checked: its `controls` and `monitors` print a port's value for every property
# (0.000000 here), and `set SYMBOL VALUE` searches control ports only.
# Usage: jalv-console.sh <folder holding KARUN.lv2> <karun_jack_probe> <karun-render> <plug-in URI>
set -euo pipefail
lv2_dir=$(cd "$1" && pwd) # lilv needs an absolute path
probe=$2
render=$3
uri=$4
rate=48000
period=256
# Values away from every default, of each kind: a frequency, a level, a switch and a choice. The
# Widener is off: stopped, its modulation runs freely from the plug-in's start, which the probe
# does not know.
sound=(st_width=0 l1_tune=52 l2_decay=0.09 l3_mute=1 od_mode=2)
triggers=(0:36 9000:48 20000:36)
length_seconds=1
tolerance=0
server_wait_seconds=10

source "$(dirname "$0")/../../scripts/lib/temp-home.sh"
jackd_pid=""
jalv_pid=""
# jalv runs under xvfb-run, which takes its display down when it ends by itself or by SIGTERM
# (never SIGKILL): jalv ends at the end of its input, and at the latest with the server.
cleanup() {
    exec 3>&- 2>/dev/null || true
    if [ -n "$jalv_pid" ]; then
        for _ in $(seq 1 50); do
            kill -0 "$jalv_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -TERM "$jalv_pid" 2>/dev/null || true
        wait "$jalv_pid" 2>/dev/null || true
    fi
    if [ -n "$jackd_pid" ]; then
        kill "$jackd_pid" 2>/dev/null || true
        wait "$jackd_pid" 2>/dev/null || true
    fi
    temp_home_cleanup
}
trap cleanup EXIT

fail() {
    for log in jackd jalv; do
        [ -s "$scratch/$log.txt" ] && { echo "--- $log"; cat "$scratch/$log.txt"; }
    done
    echo "jalv-console: $*" >&2
    exit 1
}

command -v jalv >/dev/null || fail "jalv is not installed (scripts/bootstrap.sh installs it)"
started=$(date +%s%N)
export LV2_PATH="$lv2_dir"
# A server and a client name of their own, so that parallel runs and a user's server are never touched.
export JACK_DEFAULT_SERVER="karun-jalv-$$-$RANDOM"
client="karun-jalv-$$"
jackd --sync -n "$JACK_DEFAULT_SERVER" -d dummy -r "$rate" -p "$period" >"$scratch/jackd.txt" 2>&1 &
jackd_pid=$!
for _ in $(seq 1 $((server_wait_seconds * 10))); do
    kill -0 "$jackd_pid" 2>/dev/null || fail "jackd exited at start"
    jack_lsp >/dev/null 2>&1 && break
    sleep 0.1
done
jack_lsp >/dev/null 2>&1 || fail "jackd did not answer within ${server_wait_seconds} s"

render_args=(--rate "$rate" --block "$period" --length "$length_seconds" --out "$scratch/reference.wav")
# -s: jalv 1.6 passes the values it sends as patch:Set (those of -c) to the plug-in only while it
# counts on a UI; with no UI to show it runs the console all the same.
jalv_args=(-s -x -n "$client")
for assignment in "${sound[@]}"; do
    render_args+=(--set "$assignment")
    jalv_args+=(-c "$assignment")
done
for trigger in "${triggers[@]}"; do
    render_args+=(--trigger "$trigger")
done
"$render" "${render_args[@]}" >/dev/null || fail "karun-render failed"

# The console reads its commands from a FIFO held open until the probe is done; `controls` lists
# what jalv knows by symbol.
mkfifo "$scratch/commands"
# On a display of its own: without DISPLAY the plug-in opens :0.0, whatever runs there, and a display
# that goes away takes jalv with it.
"${headless[@]}" jalv "${jalv_args[@]}" "$uri" <"$scratch/commands" >"$scratch/jalv.txt" 2>&1 &
jalv_pid=$!
exec 3>"$scratch/commands"
echo controls >&3
"$probe" --ports in,audio_out_1,audio_out_2 "$client" "$scratch/reference.wav" "$tolerance" "${triggers[@]}" ||
    fail "the plug-in in jalv does not play as karun-render with ${sound[*]}"
exec 3>&-
for _ in $(seq 1 50); do
    kill -0 "$jalv_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$jalv_pid" 2>/dev/null && fail "jalv still runs 5 s after its input closed"
wait "$jalv_pid" || fail "jalv exited with status $?"
jalv_pid=""

grep -q 'Ignoring' "$scratch/jalv.txt" && fail "jalv ignored a value: $(grep 'Ignoring' "$scratch/jalv.txt")"
for assignment in "${sound[@]}"; do
    printf '%s = %f\n' "${assignment%%=*}" "${assignment#*=}" >>"$scratch/expected-set.txt"
done
# The prompt "> " stands before the first line of each answer.
sed -e 's/^\(> \)*//' -e 's/ \+= / = /' "$scratch/jalv.txt" | grep -E '^[a-z0-9_]+ = [-0-9.]+$' >"$scratch/printed.txt" || true
head -n "${#sound[@]}" "$scratch/printed.txt" | diff "$scratch/expected-set.txt" - >"$scratch/diff.txt" ||
    fail "jalv did not take the -c values as given: $(cat "$scratch/diff.txt")"
tail -n +"$((${#sound[@]} + 1))" "$scratch/printed.txt" | cut -d' ' -f1 | sort >"$scratch/listed.txt"
"$render" --list-params | cut -f2 | sort >"$scratch/table.txt"
if ! diff "$scratch/table.txt" "$scratch/listed.txt" >"$scratch/diff.txt"; then
    cat "$scratch/diff.txt"
    fail "jalv's controls differ from the table (< table only, > jalv only)"
fi

now=$(date +%s%N)
echo "jalv-console: $(wc -l <"$scratch/listed.txt") parameters by symbol; ${sound[*]} set with -c play as karun-render," \
    "$(((now - started) / 1000000)) ms in all"
