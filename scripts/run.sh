#!/usr/bin/env bash
# Builds the demo and starts it: in a window when there is a display, else in the terminal.
#   scripts/run.sh [dotcloud87|dotcloud]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:-dotcloud87}

bash "$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$root/build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DDOTCLOUD_TESTS=OFF -DDOTCLOUD_COMPLETE=OFF \
  -DDOTCLOUD_BENCH=OFF >/dev/null
cmake --build "$root/build" --target "$program"
exec "$root/build/programs/host/$program"
