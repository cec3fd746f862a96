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

# karun-render streams to its file: its peak memory must not grow with the length rendered.
render="$build/tools/karun-render"
if [ -x "$render" ]; then
    echo "== karun-render peak memory"
    for seconds in 10 120 600; do
        python3 - "$render" "$seconds" "$scratch/render.wav" <<'PY'
import resource, subprocess, sys
subprocess.run([sys.argv[1], "--preset", "0", "--length", sys.argv[2], "--out", sys.argv[3]], check=True)
print(f"render_{sys.argv[2]}s max_rss_mb {resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024:.1f}")
PY
    done
fi

# The 100 factory programs as one batch (on every core, then on one) against a shell loop of single
# renders, the way a script made a sample pack before batches.
if [ -x "$render" ] && command -v hyperfine >/dev/null 2>&1; then
    echo "== karun-render: 100 factory programs, batch against single runs"
    hyperfine --style basic --warmup 1 --runs 5 \
        -n batch "'$render' --preset 0-99 --out-dir '$scratch/batch'" \
        -n batch_1_thread "'$render' --preset 0-99 --jobs 1 --out-dir '$scratch/batch'" \
        -n single_runs "for p in \$(seq 0 99); do '$render' --preset \$p --out '$scratch/single.wav' || exit 1; done"
fi
