#!/usr/bin/env bash
# Runs every benchmark executable and prints medians of five repetitions.
set -euo pipefail
build=${1:-build}
source "$(dirname "$0")/lib/temp-home.sh"
shopt -s nullglob
for bench in "$build"/bench/karun_bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "${headless[@]}" "$bench" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true ${BENCH_ARGS:-}
done
