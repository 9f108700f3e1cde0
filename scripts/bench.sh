#!/usr/bin/env bash
# Builds in Release and runs the listing benchmark against the local fake
# cloud, by default in every mode at 10,000 and 50,000 instances and for the
# memory figure at 16,500 to 100,000. Arguments
# go to the benchmark, e.g.
#   scripts/bench.sh --compartments=10 --instances=10000 --page-limit=100 --rounds=3 --modes=canned
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release
cmake --build build-release -j"$(nproc)" --target fakecloud list_instances_bench
build-release/bench/list_instances_bench "$@"
