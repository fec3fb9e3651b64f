#!/usr/bin/env bash
# Runs every benchmark in one go and prints the figures side by side:
#   bench/run.sh [BUILD_DIR]      (build with -DCMAKE_BUILD_TYPE=Release for figures to quote)
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for bench in float48_bench frame_bench_x87 frame_bench_float48 terminal_bench; do
  "$build/bench/$bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json >"$work/$bench.json" 2>/dev/null
done
python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
def medians(name):
    with open(os.path.join(work, name + ".json")) as f:
        data = json.load(f)
    unit = {"ns": 1.0, "us": 1e3, "ms": 1e6}
    return {b["run_name"]: b["real_time"] * unit[b["time_unit"]]
            for b in data["benchmarks"] if b.get("aggregate_name") == "median"}
# Each iteration of the latency benchmarks is a dependent chain of 256 operations.
ops = {k: v / 256 for k, v in medians("float48_bench").items()}
print("Latency per operation (median of 5 runs), ns")
for op in ("Add", "Multiply", "Divide", "Sin"):
    f48 = next((v for k, v in ops.items() if "Float48" in k and op in k), None)
    x87 = next((v for k, v in ops.items() if "Float48" not in k and op in k), None)
    if f48 and x87:
        print(f"  {op:<9} Float48 {f48:8.2f}   x87 {x87:8.2f}   ratio {f48 / x87:5.2f}")
print("One frame (project, erase, draw) and ProjectPage alone, microseconds; budget 142.7 us")
x87, f48 = medians("frame_bench_x87"), medians("frame_bench_float48")
for name in sorted(x87):
    print(f"  {name:<22} x87 {x87[name] / 1e3:8.2f}   Float48 {f48[name] / 1e3:8.2f}   "
          f"ratio {f48[name] / x87[name]:5.2f}")
with open(os.path.join(work, "terminal_bench.json")) as f:
    terminal = [b for b in json.load(f)["benchmarks"] if b.get("aggregate_name") == "median"]
print("One terminal frame (median of 5 runs), microseconds and bytes sent; budget 14268 us")
for b in terminal:
    scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
    print(f"  {b['run_name']:<36} {b['real_time'] * scale:9.1f} us {b['bytes']:9.0f} bytes")
PY
