#!/usr/bin/env bash
# Builds everything and runs every test: the host suite, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

bash "$root/scripts/install-deps.sh" test

echo "== host build and tests"
# Every option spelled out: scripts/run.sh shares this build folder with tests left out.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTCLOUD_WERROR=ON \
  -DDOTCLOUD_TESTS=ON -DDOTCLOUD_BENCH=ON -DDOTCLOUD_SANITIZE=OFF
cmake --build "$root/build" -j "$jobs"
ctest --test-dir "$root/build" --output-on-failure --no-tests=error -j "$jobs"

echo "== host tests under ASan and UBSan"
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDOTCLOUD_WERROR=ON \
  -DDOTCLOUD_TESTS=ON -DDOTCLOUD_SANITIZE=ON -DDOTCLOUD_BENCH=OFF
cmake --build "$root/build-sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt:print_suppressions=0" \
  ctest --test-dir "$root/build-sanitize" --output-on-failure --no-tests=error -j "$jobs"

echo "All tests passed."
