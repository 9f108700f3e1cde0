#!/usr/bin/env bash
# Builds the library, starts the local fake cloud on a temporary folder, runs
# the cloud_tour example against it and stops it. Exits with the example's
# status.
#   scripts/example.sh [--classic]                      install packages, build into build/, run
#   scripts/example.sh [--classic] --run-only <build>   run what <build> already holds
# The fake serves an OCI tenancy, or with --classic a Classic account.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
  echo "usage: $0 [--classic] [--run-only <build-dir>]" >&2
  exit 2
}

build=build
run_only=""
cloud_flags=()
while [ $# -gt 0 ]; do
  case "$1" in
    --classic) cloud_flags=(--classic); shift ;;
    --run-only) [ $# -ge 2 ] || usage; run_only=1; build=$2; shift 2 ;;
    *) usage ;;
  esac
done

if [ -z "$run_only" ]; then
  scripts/install-deps.sh
  cmake -S . -B "$build"
  cmake --build "$build" -j"$(nproc)" --target fakecloud cloud_tour
fi

work=$(mktemp -d)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Made here: the background job opens it only once it runs, maybe after the
# first look below.
: >"$work/fakecloud.out"
"$build/tests/fakecloud" "${cloud_flags[@]}" "$work/cloud" 0 3 5 >>"$work/fakecloud.out" 2>&1 &
server_pid=$!

# Up to 30 seconds for the ready line.
config=""
for _ in $(seq 1 300); do
  config=$(sed -n 's/^fakecloud ready port=[0-9]* config=//p' "$work/fakecloud.out")
  [ -n "$config" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "fakecloud exited before it was ready:" >&2
    cat "$work/fakecloud.out" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$config" ]; then
  echo "fakecloud did not become ready" >&2
  exit 1
fi

# The account file alone decides where the example goes: values from the
# caller's environment would point it elsewhere.
status=0
env -u OCSDK_CLOUD -u OCSDK_SERVER -u OCSDK_USER -u OCSDK_PASSWORD -u OCSDK_ACCOUNT_FILE OCSDK_CONFIG="$config" \
  "$build/examples/cloud_tour" "$work/cloud/account.ini" || status=$?
exit "$status"
