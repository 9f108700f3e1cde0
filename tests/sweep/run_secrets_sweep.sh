#!/usr/bin/env bash
# Runs the end-to-end suite once more with logging at level 7 and the HTTP
# client's tracing on, every line into a log file, then fails when any line
# holds a secret of the fixtures or one they noted while running.
#   run_secrets_sweep.sh <e2e test binary> <log_secrets_check> <work folder>
set -euo pipefail
tests=$1
check=$2
work=$3
shards=4
rm -rf "$work"
mkdir -p "$work"
printf '[Hostbay]\nOracleCloudLogAllCurlError=1\n' >"$work/sweep.ini"

pids=()
for ((i = 0; i < shards; ++i)); do
  OCSDK_CONFIG="$work/sweep.ini" OCSDK_LOG="$work/log.$i" OCSDK_LOG_LEVEL=7 OCSDK_TEST_SECRETS="$work/noted.$i" \
    GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$i "$tests" --gtest_brief=1 >"$work/tests.$i" 2>&1 &
  pids+=($!)
done
failed=0
for ((i = 0; i < shards; ++i)); do
  if ! wait "${pids[$i]}"; then
    echo "end-to-end tests of shard $i failed in the sweep:" >&2
    tail -n 40 "$work/tests.$i" >&2
    failed=1
  fi
done
[ "$failed" = 0 ] || exit 1

cat "$work"/log.* >"$work/all.log"
cat "$work"/noted.* >"$work/noted"
"$check" "$work/all.log" "$work/noted"
