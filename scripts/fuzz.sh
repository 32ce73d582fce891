#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer + UBSan) and runs each for a while.
#   scripts/fuzz.sh SECONDS [TARGET ...]     every target when none is named (json, tmx, plist,
#                                            sheet, particles, picture, input_script, settings,
#                                            run_file, the services' board_answer, and the server's
#                                            server_query, server_auth, server_body, server_cursor)
# Targets run side by side, one core each, at most KAVAROO_JOBS (default 5) at once. The
# committed seeds (fuzz/*/corpus/<target>/) are only read; what a run learns goes to
# build-fuzz/corpus/<target>/, and findings to build-fuzz/findings/<target>/. One line per
# target: executions, coverage, findings. Exit code 1 when any target found something.
# KAVAROO_FUZZ_SEED=N fixes libFuzzer's seed, so a run replays the same inputs in the same
# order: CI uses it, so that a red run is a loader fault, never a lucky draw.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS [TARGET ...]}
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(json tmx plist sheet particles picture input_script settings run_file board_answer
  server_query server_auth server_body server_cursor)
jobs=${KAVAROO_JOBS:-5}
scripts/install-deps.sh clang
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVAROO_BUILD_FUZZ=ON \
  -DKAVAROO_BUILD_TESTS=OFF -DKAVAROO_WERROR=ON >/dev/null
cmake --build build-fuzz -j "$jobs" --target "${targets[@]/%/_fuzz}"
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

root=$(pwd)
run_one() {
  local t=$1 work=$root/build-fuzz/corpus/$1 found=$root/build-fuzz/findings/$1
  local binary
  binary=$(find "$root/build-fuzz/fuzz" -name "${t}_fuzz" -type f -perm -u+x | head -1)
  # Findings of an earlier run would be counted again: each run starts with none.
  rm -rf "$found"
  mkdir -p "$work" "$found"
  local extra=()
  [ -n "${KAVAROO_FUZZ_SEED:-}" ] && extra+=(-seed="$KAVAROO_FUZZ_SEED")
  for d in "$root"/fuzz/*/corpus/"$t"; do [ -d "$d" ] && extra+=("$d"); done
  for f in "$root"/fuzz/*/"$t".dict; do [ -f "$f" ] && extra=(-dict="$f" "${extra[@]}"); done
  # -rss_limit_mb: an input that makes a loader take more than this is a finding.
  (cd "$found" && exec "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
     "$work" "${extra[@]}" >run.log 2>&1) &
  local pid=$!
  wait "$pid" || true
  # The loaders' folder of the fuzzer (fuzz_files.h), also after a crash ended it abruptly.
  rm -rf "/dev/shm/kavaroo-fuzz-$pid" "${TMPDIR:-/tmp}/kavaroo-fuzz-$pid"
}

pids=()
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" &
  pids+=($!)
done
wait

status=0
printf '%-13s %12s %8s %8s %9s\n' target executions coverage features findings
for t in "${targets[@]}"; do
  log=build-fuzz/findings/$t/run.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  findings=$(find "build-fuzz/findings/$t" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
    -o -name 'oom-*' -o -name 'slow-unit-*' \) | wc -l)
  if grep -q -E '^==[0-9]+==ERROR|^SUMMARY: ' "$log"; then findings=$((findings > 0 ? findings : 1)); fi
  printf '%-13s %12s %8s %8s %9s\n' "$t" "${runs:-?}" "${cov:-?}" "${ft:-?}" "$findings"
  [ "$findings" = 0 ] && [ -n "$runs" ] || status=1
done
[ $status = 0 ] || echo "findings or failed runs: see build-fuzz/findings/<target>/run.log" >&2
exit $status
