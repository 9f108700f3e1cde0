#!/usr/bin/env bash
# Builds the library, starts the local fake cloud and sends one request to it
# through the library's HTTP client. Exits with the example's status.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build
cmake --build build -j"$(nproc)"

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

build/tests/fakecloud "$work/cloud" 0 >"$work/fakecloud.out" &
server_pid=$!

config=""
for _ in $(seq 1 100); do
  config=$(sed -n 's/^fakecloud ready port=[0-9]* config=//p' "$work/fakecloud.out")
  [ -n "$config" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "fakecloud exited before it was ready" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$config" ]; then
  echo "fakecloud did not become ready" >&2
  exit 1
fi

status=0
OCSDK_CONFIG="$config" build/examples/http_example || status=$?
exit "$status"
