#!/usr/bin/env bash
# Builds and runs every test with a preset (default, or asan for the sanitized pass).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
cmake --preset "$preset"
cmake --build --preset "$preset"
# As many tests at once as the machine has cores (8 where nproc is missing).
ctest --preset "$preset" -j "$(nproc 2>/dev/null || echo 8)"

# The plain build's benchmarks, each run briefly as a smoke run: no thresholds, but a crash or a
# screen a benchmark cannot reach fails the run.
if [[ "$preset" == default ]]; then
  for b in build/bin/bench_*; do
    [[ -x "$b" ]] || continue
    echo "=== $(basename "$b") (smoke run)"
    out=$("$b" --benchmark_min_time=0.01 2>&1) || { echo "$out"; echo "$b failed"; exit 1; }
    grep -E '^BM_' <<<"$out" || true
    if grep -q 'ERROR OCCURRED' <<<"$out"; then echo "$out"; echo "$b: a benchmark could not run"; exit 1; fi
  done
fi
