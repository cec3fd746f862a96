# shellcheck shell=bash
# Sourced (never run): a private virtual display, 1920x1080 at 24 bits, for every program of the
# project that needs one.
#
# "${headless[@]}" COMMAND...: runs COMMAND on a display of its own that ends with it.
# xvfb_start LOG: starts a server for the rest of the calling script (the server picks a free
# number itself), exports DISPLAY, keeps the server's output in LOG; on failure says why and
# returns 1. xvfb_stop ends it (for the caller's EXIT trap; harmless when none runs).

KARUN_XVFB_SCREEN="1920x1080x24"
# shellcheck disable=SC2034 # for the sourcing script
headless=(xvfb-run -a -s "-screen 0 $KARUN_XVFB_SCREEN")
xvfb_pid=""

xvfb_start() {
    local log=$1 number_file
    number_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "$KARUN_XVFB_SCREEN" -nolisten tcp 3>"$number_file" >"$log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 1 100); do
        [ -s "$number_file" ] && break
        kill -0 "$xvfb_pid" 2>/dev/null || break # it gave up: no need to wait out the rest
        sleep 0.1
    done
    if [ ! -s "$number_file" ]; then
        rm -f "$number_file"
        echo "Xvfb did not start: $(cat "$log")" >&2
        return 1
    fi
    DISPLAY=":$(head -n 1 "$number_file")"
    export DISPLAY
    rm -f "$number_file"
}

xvfb_stop() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
        xvfb_pid=""
    fi
}
