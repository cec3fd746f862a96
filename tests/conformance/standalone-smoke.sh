#!/usr/bin/env bash
# Runs the standalone app three times in one fresh home folder, each time clicking one layer's
# Mute switch in its window, and checks that the edit reached the shell's settings file:
#   1. SIGTERM (session end): clean exit within the grace period, state and settings written;
#   2. SIGINT (Ctrl+C): likewise, and the first run's edit came back on start;
#   3. SIGKILL a few seconds after the edit: the periodic save has stored it.
# With no audio device (ALSA is pointed at no configuration), the first run must also say so across the
# top of the window, in a band above the editor, and go on working once that is dismissed. It then saves a user preset through the
# keyboard: Escape must cancel the question that saving over it asks, Return must answer it.
# Usage: standalone-smoke.sh <standalone executable> <karun_settings_state executable>
set -euo pipefail
app=$1
state_tool=$2
window_wait_seconds=60
exit_grace_seconds=5
# Longer than the app's autosave interval (2 s) with room for a slow machine.
kill_delay_seconds=4
# The editor opens at design size on this screen, so panel units are window pixels.
design_width=1344
design_height=714
# The editor's smallest size: the window, frame included, must never get smaller.
min_editor_width=1152
min_editor_height=612

source "$(dirname "$0")/../../scripts/lib/temp-home.sh"
settings="$HOME/.config/KARUN.settings"
pid=""
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    xvfb_stop
    temp_home_cleanup
}
trap cleanup EXIT

# A display of its own even under a shared one: the clicks go through the real pointer, and no
# other test's window may lie over the app's. The server picks a free display number itself.
xvfb_start "$scratch/xvfb.txt" || { echo "standalone-smoke: no private display" >&2; exit 1; }
# No sound card, whatever the machine has: ALSA finds no configuration and so no device.
export ALSA_CONFIG_PATH="$scratch/no-alsa.conf"

fail() {
    [ -f "$scratch/out.txt" ] && cat "$scratch/out.txt"
    echo "standalone-smoke: $*" >&2
    exit 1
}

window=""
left=0
top=0
# Starts the app and waits until its window is shown at its final, stable size; sets window, left, top
# (where the editor's top-left corner lies inside the window: JUCE draws the frame itself).
start_app() {
    "$app" >"$scratch/out.txt" 2>&1 &
    pid=$!
    local previous="" geometry
    for _ in $(seq 1 $((window_wait_seconds * 10))); do
        kill -0 "$pid" 2>/dev/null || fail "the app exited before showing a window"
        # Only a mapped window takes clicks: JUCE sizes it some time before showing it.
        window=$(xdotool search --onlyvisible --name '^KARUN$' 2>/dev/null | head -n 1 || true)
        if [ -n "$window" ]; then
            geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=' | tr '\n' ' ' || true)
            if [ -n "$geometry" ] && [ "$geometry" = "$previous" ]; then
                eval "$geometry"
                if [ "$WIDTH" -ge "$design_width" ]; then
                    left=$(((WIDTH - design_width) / 2))
                    top=$((HEIGHT - design_height - left))
                    # Time for the first paint, most of all in sanitizer builds.
                    sleep 1
                    return
                fi
            fi
            previous=$geometry
        fi
        sleep 0.3
    done
    fail "no window named KARUN at design size within ${window_wait_seconds} s"
}

# Clicks the panel at design coordinates x y.
click_panel() {
    xdotool mousemove --window "$window" $((left + $1)) $((top + $2)) click 1
    sleep 0.15
}

# Sends a signal and expects a clean exit within the grace period; prints the time it took.
stop_app() {
    local signal=$1 start now
    start=$(date +%s%N)
    kill "-$signal" "$pid"
    for _ in $(seq 1 $((exit_grace_seconds * 20))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$pid" 2>/dev/null && fail "still running ${exit_grace_seconds} s after SIG$signal"
    now=$(date +%s%N)
    local status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || fail "exit status $status after SIG$signal"
    echo "standalone-smoke: SIG$signal: clean exit after $(((now - start) / 1000000)) ms"
}

# Expects the stored plug-in state to hold these "id value" pairs.
expect_state() {
    local context=$1
    shift
    [ -s "$settings" ] || fail "$context: no settings file at $settings"
    local stored
    stored=$("$state_tool" "$settings") || fail "$context: cannot read the plug-in state in $settings"
    while [ $# -gt 0 ]; do
        local actual
        actual=$(awk -v id="$1" '$1 == id { print $2 }' <<<"$stored")
        awk -v a="$actual" -v e="$2" 'BEGIN { exit !(a != "" && a + 0 == e + 0) }' ||
            fail "$context: $1 is '${actual}' in the stored state, expected $2"
        shift 2
    done
}

# The Mute switches of the three layers (centres of their artwork in ui/ArtworkTables.cpp).
mute1="383 431"
mute2="806 431"
mute3="1229 431"

# The no-device notice: a reddish strip in a band of its own above the editor (34 pixels high), with OK
# at its right end; the window gives the band back when it goes.
pixel_script="$(dirname "$0")/window-pixel.py"
notice_height=34
notice_shows() {
    local r g b
    read -r r g b < <(python3 "$pixel_script" "$window" $((left + 300)) $((top - notice_height / 2))) ||
        fail "cannot read the window's pixels"
    [ $((r - b)) -gt 12 ]
}

start_app
notice_shows || fail "no notice that no audio device could be opened"
height_with_notice=$HEIGHT
# Escape dismisses it as OK does: OK has the keyboard.
xdotool mousemove --window "$window" $((left + 300)) $((top - notice_height / 2))
xdotool key --clearmodifiers Escape
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
[ "$HEIGHT" -eq $((height_with_notice - notice_height)) ] ||
    fail "the no-device notice stays after Escape (window height $HEIGHT, was $height_with_notice)"
top=$((HEIGHT - design_height - left))

bank="$HOME/.config/DrevikAudio/KARUN/user_presets.xml"
save_hot_spot="344 179"
# Opens the save dialog, types the keys given, and waits for what they open.
save_typing() {
    click_panel $save_hot_spot
    sleep 1
    xdotool key --clearmodifiers "$@"
    sleep 1
}
slot_names() {
    grep -o 'name="[^"]*"' "$bank" | tr '\n' ' '
}
save_typing b Escape
[ -e "$bank" ] && fail "Escape in the save dialog saved: $(slot_names)"
save_typing Return
[ "$(slot_names)" = 'name="WAREHOUSE HAMMER" ' ] || fail "the first save stored: $(slot_names)"
save_typing b d Return # over the slot just saved: a question
xdotool key --clearmodifiers Escape
sleep 0.5
[ "$(slot_names)" = 'name="WAREHOUSE HAMMER" ' ] || fail "Escape did not cancel replacing the preset: $(slot_names)"
save_typing x y Return
xdotool key --clearmodifiers Return
sleep 0.5
[ "$(slot_names)" = 'name="XY" ' ] || fail "the question after the save dialog missed Escape or Return; stored: $(slot_names)"

click_panel $mute1
stop_app TERM
expect_state "after SIGTERM" l1_mute 1 l2_mute 0 l3_mute 0
for key in audioSetup windowX windowY; do
    grep -q "name=\"$key\"" "$settings" || fail "after SIGTERM: the shell's setting $key is missing"
done

start_app
click_panel $mute2
stop_app INT
expect_state "after SIGINT" l1_mute 1 l2_mute 1 l3_mute 0

start_app
click_panel $mute3
sleep "$kill_delay_seconds"
kill -0 "$pid" 2>/dev/null || fail "the app exited by itself after the edit"
# The group's redirection also silences the shell's own "Killed" notice.
{
    kill -KILL "$pid" || true
    wait "$pid" || true
} 2>/dev/null
pid=""
expect_state "after SIGKILL ${kill_delay_seconds} s after an edit" l1_mute 1 l2_mute 1 l3_mute 1

# The window manager is told the smallest size (the editor's plus the frame JUCE draws), and a
# size below it that reaches the window anyway (here from outside, with no window manager to refuse
# it) is put back.
start_app
chrome_width=$((WIDTH - design_width))
chrome_height=$((HEIGHT - design_height))
expected="minimum size: $((min_editor_width + chrome_width)) by $((min_editor_height + chrome_height))"
# The app writes the hints again after each of JUCE's own writes, from its message loop: on a busy
# machine the last of them may come a moment after the window appears.
for _ in $(seq 1 50); do
    hints=$(xprop -id "$window" WM_NORMAL_HINTS)
    grep -qF "program specified $expected" <<<"$hints" && break
    sleep 0.1
done
grep -qF "program specified $expected" <<<"$hints" || fail "the window does not ask for the $expected: $hints"
xdotool windowsize "$window" 902 508
restored=""
for _ in $(seq 1 50); do
    sleep 0.1
    eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=')"
    if [ "$WIDTH" -ge $((min_editor_width + chrome_width)) ] && [ "$HEIGHT" -ge $((min_editor_height + chrome_height)) ]; then
        restored=yes
        break
    fi
done
[ -n "$restored" ] || fail "the window stayed at ${WIDTH} x ${HEIGHT}, below the editor's smallest size"
stop_app TERM

echo "standalone-smoke: edits survived SIGTERM, SIGINT and SIGKILL in ~/.config/KARUN.settings; the window keeps the editor's smallest size"
