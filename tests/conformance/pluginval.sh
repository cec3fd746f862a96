#!/usr/bin/env bash
# Validates the built VST3 with pluginval at strictness 10, editor tests included: once plainly,
# once over the sample rates and block sizes hosts use, and with a shuffled test order under
# fixed seeds plus one fresh seed. pluginval is an outside tool that the user names: PLUGINVAL
# (a path to its binary), else `pluginval` on PATH; without one the runs are skipped, said plainly,
# and the script succeeds.
# Usage: pluginval.sh [build folder]. Every run gets a throw-away home folder and an outer timeout.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
bundle="$build/KARUN_artefacts/Release/VST3/KARUN.vst3"
run_seconds=${PLUGINVAL_RUN_SECONDS:-600}

if [ -n "${PLUGINVAL:-}" ]; then
    if [ ! -x "$PLUGINVAL" ] || [ -d "$PLUGINVAL" ]; then
        echo "pluginval: PLUGINVAL=$PLUGINVAL is not an executable file" >&2
        exit 1
    fi
    pluginval=$PLUGINVAL
elif pluginval=$(command -v pluginval 2>/dev/null); then
    :
else
    echo "pluginval: SKIPPED: no pluginval binary (set PLUGINVAL=/path/to/pluginval or put pluginval on PATH)"
    exit 0
fi
if [ ! -d "$bundle" ]; then
    echo "pluginval: no plug-in bundle at $bundle (run make build)" >&2
    exit 1
fi
echo "pluginval: using $pluginval"

source "$here/../../scripts/lib/temp-home.sh"

# pluginval also reads its options from environment variables (SKIP_GUI_TESTS, REPEAT, ...);
# none of the caller's may change a run.
ignored_env=()
for name in STRICTNESS_LEVEL RANDOM_SEED TIMEOUT_MS VERBOSE SKIP_GUI_TESTS DATA_FILE OUTPUT_DIR REPEAT \
    RANDOMISE SAMPLE_RATES BLOCK_SIZES VST3VALIDATOR; do
    ignored_env+=(-u "$name")
done

# Under gdb where it is installed, so that a crash leaves every thread's stack in the log; gdb
# passes the exit status through and returns 255 after a signal.
debugger=()
if command -v gdb >/dev/null 2>&1; then
    debugger=(gdb -q -batch -return-child-result -ex "handle SIGPIPE nostop noprint pass" -ex run
        -ex "thread apply all bt 16" --args)
fi

failed=0
# run NAME ARGS...: one validation in its own home folder; prints one summary line.
run() {
    local name=$1
    shift
    local log="$scratch/$name.log"
    local status=0
    # The outer timeout also catches a hang outside a single test, which pluginval's own misses.
    (
        temp_home "$scratch/$name-home"
        exec env "${ignored_env[@]}" timeout --kill-after=10 "$run_seconds" "${headless[@]}" \
            "${debugger[@]}" "$pluginval" --strictness-level 10 --output-dir "$scratch/$name-out" "$@" --validate "$bundle"
    ) >"$log" 2>&1 || status=$?
    local seed
    seed=$(grep -m 1 -o 'Random seed: [0-9a-fx]*' "$log" | cut -d' ' -f3 || true)
    # pluginval's console output may lose its last lines when it quits; its log file keeps all.
    local full
    full=$(find "$scratch/$name-out" -type f -name '*.txt' 2>/dev/null | head -n 1)
    local failures=0
    failures=$(cat "$log" ${full:+"$full"} | grep -c '^!!! Test' || true)
    if [ "$status" -eq 0 ] && [ "$failures" -eq 0 ]; then
        echo "pluginval $name: passed (seed ${seed:-?}, $*)"
        return 0
    fi
    failed=1
    cat ${full:+"$full"} "$log" | grep -E '^(!!!|\*\*\*|FAILED)' | sort -u >&2 || true
    if grep -q 'received signal' "$log"; then
        echo "pluginval $name: crashed; the stacks of every thread:" >&2
        sed -n '/received signal/,$p' "$log" >&2
    fi
    [ "$status" -eq 124 ] && echo "pluginval $name: no result within ${run_seconds} s" >&2
    echo "pluginval $name: FAILED (exit status $status, seed ${seed:-?}, $*); log follows" >&2
    tail -n 40 "$log" >&2
}

run plain
run rates-blocks --sample-rates 44100,48000,96000,192000 --block-sizes 32,64,128,256,512,1024
for seed in 0x1 0x2 0x3; do
    run "random-$seed" --randomise --random-seed "$seed"
done
fresh=$(printf '0x%x' $(((RANDOM << 15 | RANDOM) & 0x7fffffff)))
echo "pluginval: fresh seed $fresh (replay with --randomise --random-seed $fresh)"
run "random-$fresh" --randomise --random-seed "$fresh"

exit "$failed"
