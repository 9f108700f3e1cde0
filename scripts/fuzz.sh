#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (library included, under
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for a while.
#
#   scripts/fuzz.sh [seconds] [target...]
#
# seconds per target: the argument, else FUZZ_SECONDS, else 20. Targets are
# the names under tests/fuzz (json, parsers, key_loader, ...); all by default.
# FUZZ_PARALLEL targets run at a time (4). Fails on any finding; a finding's
# input is kept in build-fuzz/findings/<target>/ until that target runs
# again (replay it with build-fuzz/tests/fuzz/fuzz_<target> <file>). What
# each run adds to its corpus stays in build-fuzz/corpus/<target>/, so later
# runs start from there.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
SECONDS_PER_TARGET=${1:-${FUZZ_SECONDS:-20}}
shift $(($# > 0 ? 1 : 0))
PARALLEL=${FUZZ_PARALLEL:-4}
BUILD=$ROOT/build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$BUILD" -DOCSDK_FUZZ=ON -DOCSDK_BUILD_TESTS=OFF -DOCSDK_WERROR=ON >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target fuzz_targets

if [ $# -gt 0 ]; then
  TARGETS=("$@")
else
  TARGETS=()
  for src in tests/fuzz/fuzz_*.cpp; do
    name=$(basename "$src" .cpp)
    TARGETS+=("${name#fuzz_}")
  done
fi

run_target() {
  local t=$1 exe=$BUILD/tests/fuzz/fuzz_$1
  local corpus=$BUILD/corpus/$t findings=$BUILD/findings/$t log=$BUILD/logs/$t.log
  [ -x "$exe" ] || { echo "no fuzz target $t" >"$log"; echo 1 >"$BUILD/logs/$t.rc"; return; }
  rm -rf "$findings"
  mkdir -p "$corpus" "$findings"
  local rc=0
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$exe" "$corpus" "tests/fuzz/corpus/$t" -max_total_time="$SECONDS_PER_TARGET" -timeout=30 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" >"$log" 2>&1 || rc=$?
  echo "$rc" >"$BUILD/logs/$t.rc"
}

rm -rf "$BUILD/logs"
mkdir -p "$BUILD/logs"
for t in "${TARGETS[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n || true; done
  run_target "$t" &
done
wait

failed=0
for t in "${TARGETS[@]}"; do
  rc=$(cat "$BUILD/logs/$t.rc")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$BUILD/logs/$t.log")
  found=$(find "$BUILD/findings/$t" -type f 2>/dev/null | wc -l)
  printf '%-16s executions %-10s findings %s\n' "$t" "${runs:-?}" "$found"
  if [ "$rc" != 0 ] || [ "$found" != 0 ]; then
    failed=1
    echo "--- $t (exit $rc), log $BUILD/logs/$t.log:"
    grep -E -A15 'ERROR|check failed|runtime error' "$BUILD/logs/$t.log" | head -40 || tail -20 "$BUILD/logs/$t.log"
  fi
done
[ "$failed" = 0 ] || { echo "Fuzzing found faults."; exit 1; }
echo "Fuzzing: no findings in ${SECONDS_PER_TARGET} s per target."
