#!/usr/bin/env bash
# Builds everything and runs every test: the host suite, then the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

bash "$root/scripts/install-deps.sh" test

# Every test runs: a build without one of its parts stops at the configure (DOTCLOUD_COMPLETE),
# and a test that finds a tool of its missing and skips itself fails the run here.
run_tests() {
  local log
  log=$(mktemp)
  ctest --test-dir "$1" --output-on-failure --no-tests=error -j "$jobs" | tee "$log"
  if grep -E '^ *[0-9]+ - .* \(Skipped\)$' "$log" >&2; then
    rm -f "$log"
    echo "Skipped tests above: install what they name (scripts/install-deps.sh test)" >&2
    exit 1
  fi
  rm -f "$log"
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
