#!/usr/bin/env bash
# Builds everything and runs every test: the host suite, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

bash "$root/scripts/install-deps.sh" test

# Every test runs: a build without one of its parts stops at the configure (DOTCLOUD_COMPLETE),
# and a test that skips itself for want of a tool (exit code 77) fails the run here. Skips a test
# asks for on purpose (GoogleTest's, as the long Float48 run's) stay skips.
run_tests() {
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs" --output-junit tests.xml
  local skipped
  skipped=$({ grep -B1 'message="SKIP_RETURN_CODE=' "$1/tests.xml" || true; } |
    sed -n 's/.*<testcase name="\([^"]*\)".*/\1/p' | paste -sd' ' -)
  if [ -n "$skipped" ]; then
    echo "Skipped for want of a tool (see scripts/install-deps.sh): $skipped" >&2
    exit 1
  fi
}

echo "== host build and tests"
# Every option spelled out: scripts/run.sh shares this build folder with tests left out.
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDOTCLOUD_WERROR=ON \
  -DDOTCLOUD_TESTS=ON -DDOTCLOUD_BENCH=ON -DDOTCLOUD_SANITIZE=OFF -DDOTCLOUD_COMPLETE=ON
cmake --build "$root/build" -j "$jobs"
run_tests "$root/build"

echo "== host tests under ASan and UBSan"
cmake -S "$root" -B "$root/build-sanitize" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DDOTCLOUD_WERROR=ON \
  -DDOTCLOUD_TESTS=ON -DDOTCLOUD_SANITIZE=ON -DDOTCLOUD_BENCH=OFF -DDOTCLOUD_COMPLETE=ON
cmake --build "$root/build-sanitize" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt:print_suppressions=0" \
  run_tests "$root/build-sanitize"

echo "All tests passed."
