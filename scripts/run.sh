#!/usr/bin/env bash
# Builds the demo and starts it: in a window when there is a display, else in the terminal.
#   scripts/run.sh [dotcloud87|dotcloud]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-dotcloud87}

bash "$root/scripts/install-deps.sh" run
# A build folder keeps the generator it was made with, Ninja or CMake's default by hand.
generator=(-G Ninja)
[ ! -f "$root/build/CMakeCache.txt" ] || generator=()
cmake -S "$root" -B "$root/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DDOTCLOUD_TESTS=OFF -DDOTCLOUD_COMPLETE=OFF \
  -DDOTCLOUD_BENCH=OFF >/dev/null
cmake --build "$root/build" --target "$program"
exec "$root/build/programs/host/$program"
