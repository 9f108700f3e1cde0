#!/usr/bin/env bash
# Builds everything and runs the test suite twice: a plain build and one
# under AddressSanitizer and UndefinedBehaviorSanitizer; runs the threaded and
# end-to-end tests under ThreadSanitizer; then installs the library and
# builds a small consumer against the installed package, and runs every fuzz
# target for a short time.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
JOBS=$(nproc)
scripts/install-deps.sh

cmake -S . -B build -DOCSDK_WERROR=ON
cmake --build build -j"$JOBS"
ctest --test-dir build -j"$JOBS" --timeout 300 --output-on-failure

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DOCSDK_SANITIZE=ON -DOCSDK_WERROR=ON
cmake --build build-asan -j"$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan -j"$JOBS" --timeout 300 --output-on-failure

# ThreadSanitizer over the tests that run facades on several threads and the
# end-to-end tests, whose fake clouds serve on threads of their own.
cmake -S . -B build-tsan -DOCSDK_TSAN=ON -DOCSDK_WERROR=ON
cmake --build build-tsan -j"$JOBS" --target threads_tests e2e_tests
ctest --test-dir build-tsan -j"$JOBS" --timeout 300 -L e2e -LE sweep -E "^(example_|bench_)" --output-on-failure

rm -rf build/stage build/consumer
cmake --install build --prefix "$ROOT/build/stage"
# Only public headers are installed, and each one compiles against the
# installed ones alone: none pulls in a header that stayed behind.
STAGE_INC="$ROOT/build/stage/include/OracleCloudSDKWrapper"
if find "$STAGE_INC" -path '*internal*' | grep .; then
  echo "internal headers installed" >&2
  exit 1
fi
for header in $(cd "$STAGE_INC" && find . -name '*.h' | sort); do
  echo "#include \"${header#./}\"" | g++ -std=c++17 -fsyntax-only -I"$STAGE_INC" -x c++ - \
    || { echo "installed header ${header#./} does not compile on its own" >&2; exit 1; }
done
cmake -S tests/consumer -B build/consumer -DCMAKE_PREFIX_PATH="$ROOT/build/stage"
cmake --build build/consumer -j"$JOBS"
LD_LIBRARY_PATH="$ROOT/build/stage/lib" build/consumer/consumer
PKG_CONFIG_PATH="$ROOT/build/stage/lib/pkgconfig" \
  g++ -std=c++17 tests/consumer/main.cpp -o build/consumer/consumer_pc \
  $(PKG_CONFIG_PATH="$ROOT/build/stage/lib/pkgconfig" pkg-config --cflags --libs OracleCloudSDKWrapper)
LD_LIBRARY_PATH="$ROOT/build/stage/lib" build/consumer/consumer_pc

# A short run of every fuzz target; scripts/fuzz.sh takes longer runs.
if command -v clang++ >/dev/null; then
  scripts/fuzz.sh 20
else
  echo "clang++ not found: fuzz targets not run"
fi
echo "All tests passed."
