#!/usr/bin/env bash
# Runs every libFuzzer target of a KARUN_FUZZ build for a bounded time. A crash, an input slower
# than 1 s or one that needs more than 256 MB fails the run; every such input is copied into
# tests/fuzz/regressions/<target>/, which the test suite replays from then on.
# Usage: run-fuzz.sh <fuzz build folder>   (FUZZ_SECONDS per target, default 60)
set -uo pipefail
build=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(state_blob preset_file bank_file value_attributes)

source "$root/scripts/lib/temp-home.sh"
# A smaller quarantine than the sanitizer's default 256 MB keeps freed memory from counting
# against the 256 MB limit.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:quarantine_size_mb=32}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}

failed=()
for target in "${targets[@]}"; do
    fuzzer="$build/fuzz/karun_fuzz_$target"
    if [ ! -x "$fuzzer" ]; then
        echo "run-fuzz: $fuzzer is missing; build with -DKARUN_FUZZ=ON" >&2
        exit 1
    fi
    # The corpus grows in the build folder from run to run; the seeds stay in the checkout.
    corpus="$build/fuzz-corpus/$target"
    artifacts="$scratch/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    status=0
    "$fuzzer" "$corpus" "$root/tests/fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=1 -rss_limit_mb=256 -malloc_limit_mb=256 \
        -artifact_prefix="$artifacts/" -print_final_stats=1 >"$scratch/$target.log" 2>&1 || status=$?
    runs=$(awk '/stat::number_of_executed_units/ { print $NF }' "$scratch/$target.log" | tail -n 1)
    if [ "$status" -ne 0 ] || compgen -G "$artifacts/*" >/dev/null; then
        mkdir -p "$root/tests/fuzz/regressions/$target"
        cp "$artifacts"/* "$root/tests/fuzz/regressions/$target/" 2>/dev/null || true
        grep -E "ERROR|SUMMARY|Test unit written|#[0-9]+ " "$scratch/$target.log" | tail -n 20
        echo "run-fuzz: $target FAILED (exit $status, ${runs:-?} executions); inputs kept in tests/fuzz/regressions/$target/"
        failed+=("$target")
    else
        echo "run-fuzz: $target ok, ${runs:-?} executions in ${seconds} s"
    fi
done

echo "fuzz: $(( ${#targets[@]} - ${#failed[@]} )) passed, ${#failed[@]} failed"
if [ "${#failed[@]}" -gt 0 ]; then
    echo "run-fuzz: failed: ${failed[*]}" >&2
    exit 1
fi
