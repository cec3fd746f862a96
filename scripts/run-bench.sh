#!/usr/bin/env bash
# Runs every benchmark executable and prints medians of five repetitions.
set -euo pipefail
build=${1:-build}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$XDG_CONFIG_HOME"
shopt -s nullglob
for bench in "$build"/bench/karun_bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    xvfb-run -a -s "-screen 0 1920x1080x24" "$bench" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true ${BENCH_ARGS:-}
done
