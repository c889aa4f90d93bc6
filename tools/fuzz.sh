#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset: clang, libFuzzer, ASan + UBSan) and runs each for
# SECONDS (default 30), a few at a time, seeded from the shipped files and the committed
# regressions. A crash, a sanitizer report (a leak included), memory past -rss_limit_mb or an
# input slower than -timeout fails the run; the input is kept in build-fuzz/findings/TARGET/
# (commit it to fuzz/regressions/TARGET/ once fixed, and ctest replays it in every build).
#   tools/fuzz.sh [SECONDS] [TARGET...]     e.g. tools/fuzz.sh 3600 property_list
# Locally each run draws a new random seed and keeps growing its corpus in build-fuzz/corpus/, so
# longer and repeated runs go further. With FUZZ_SEED (or CI) set, as CI runs it, every target
# starts from the committed inputs alone with that seed (1 under CI), so a run finds the same
# inputs each time and a failure is one anybody can repeat.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
shift || true
jobs="${FUZZ_JOBS:-4}"
seed_option=() corpus_root=build-fuzz/corpus
if [[ -n "${FUZZ_SEED:-}" || -n "${CI:-}" ]]; then
  seed_option=(-seed="${FUZZ_SEED:-1}") corpus_root=build-fuzz/corpus-fixed
  rm -rf "$corpus_root"
fi
# The settings targets write and sync a store per input: on a memory file system that runs
# several times faster.
if [[ -z "${TMPDIR:-}" && -d /dev/shm && -w /dev/shm ]]; then export TMPDIR=/dev/shm; fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
targets=("$@")
if ((${#targets[@]} == 0)); then
  for f in build-fuzz/fuzz/*.inputs; do targets+=("$(basename "$f" .inputs)"); done
fi

run_one() {
  local t="$1" corpus="$corpus_root/$1" findings="build-fuzz/findings/$1" log="build-fuzz/logs/$1.log"
  mkdir -p "$corpus" "$findings" build-fuzz/logs
  # shellcheck disable=SC2046
  # Leaks count: every harness releases what an input made before the next one.
  if ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
      "build-fuzz/bin/fuzz_$t" "${seed_option[@]}" -max_total_time="$seconds" -rss_limit_mb=1536 -malloc_limit_mb=1536 -timeout=10 \
      -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" $(cat "build-fuzz/fuzz/$t.inputs") \
      >"$log" 2>&1; then
    echo "fuzz $t: ok ($(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') runs)"
  else
    echo "fuzz $t: FAILED, input in $findings/"; tail -40 "$log"; return 1
  fi
}

failed=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" & pids+=($!)
  if ((${#pids[@]} >= jobs)); then wait "${pids[0]}" || failed=1; pids=("${pids[@]:1}"); fi
done
for p in "${pids[@]}"; do wait "$p" || failed=1; done
if ((failed)); then echo "fuzz: 0 passed, 1 failed"; exit 1; fi
echo "fuzz: ${#targets[@]} targets ran ${seconds} s each without a finding${seed_option:+ (${seed_option[0]})}"
