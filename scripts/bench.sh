#!/usr/bin/env bash
# Builds in Release and runs the listing benchmark against the local fake
# cloud, by default in every mode at 10,000 and 50,000 instances and for the
# memory figure at 16,500 to 100,000. Arguments
# go to the benchmark, e.g.
#   scripts/bench.sh --compartments=10 --instances=10000 --page-limit=100 --rounds=3 --modes=canned
# With --classic first, the Classic benchmark runs instead (by default 20
# users x 500 instances), e.g.
#   scripts/bench.sh --classic --users=20 --instances=500 --rounds=7
set -euo pipefail
cd "$(dirname "$0")/.."
bench=list_instances_bench
if [[ "${1:-}" == "--classic" ]]; then
  bench=list_classic_bench
  shift
fi
scripts/install-deps.sh

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
cmake --build build-release -j"$(nproc)" --target fakecloud "$bench"
build-release/bench/"$bench" "$@"
