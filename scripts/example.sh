#!/usr/bin/env bash
# Builds the library, starts the local fake cloud on a temporary folder and
# runs the list_instances example against it. Exits with the example's status.
#   scripts/example.sh                      install packages, build into build/, run
#   scripts/example.sh --run-only <build>   run what <build> already holds
set -euo pipefail
cd "$(dirname "$0")/.."

build=build
if [ "${1:-}" = "--run-only" ]; then
  [ $# -eq 2 ] || { echo "usage: $0 [--run-only <build-dir>]" >&2; exit 2; }
  build=$2
else
  scripts/install-deps.sh
  cmake -S . -B "$build"
  cmake --build "$build" -j"$(nproc)" --target fakecloud list_instances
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

"$build/tests/fakecloud" "$work/cloud" 0 3 5 >"$work/fakecloud.out" 2>&1 &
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

status=0
OCSDK_CONFIG="$config" "$build/examples/list_instances" "$work/cloud/account.ini" || status=$?
exit "$status"
