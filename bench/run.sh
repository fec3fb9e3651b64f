#!/usr/bin/env bash
# Runs every benchmark and prints medians and ratios side by side:
#   bench/run.sh [BUILD_DIR]      (build with -DCMAKE_BUILD_TYPE=Release for figures to quote)
#
# Each program runs ROUNDS times (default 3), the programs taking turns, and each run repeats
# every benchmark REPETITIONS times (default 5) in random order (Google Benchmark's random
# interleaving), so that a slow spell of the machine falls on both sides of a ratio alike. A
# figure is the median of all its repetitions; the spread is the range of the middle half.
set -euo pipefail
build=${1:-$(cd "$(dirname "$0")/.." && pwd)/build}
rounds=${ROUNDS:-3}
repetitions=${REPETITIONS:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
benches=(float48_bench frame_bench_x87 frame_bench_float48 capture_bench terminal_bench scaler_bench)
for bench in "${benches[@]}"; do
  [ -x "$build/bench/$bench" ] || { echo "no $build/bench/$bench: build the benchmarks first" >&2; exit 1; }
done
for round in $(seq "$rounds"); do
  for bench in "${benches[@]}"; do
    "$build/bench/$bench" --benchmark_repetitions="$repetitions" \
      --benchmark_enable_random_interleaving=true --benchmark_min_time=0.2 \
      --benchmark_format=json >"$work/$bench.$round.json" 2>/dev/null
  done
done
python3 - "$work" <<'PY'
import glob, json, os, statistics, sys
work = sys.argv[1]
unit = {"ns": 1.0, "us": 1e3, "ms": 1e6}

def runs(bench):
    """Every repetition's time in ns (and its counters), by benchmark name, over all rounds."""
    times, counters = {}, {}
    for path in sorted(glob.glob(os.path.join(work, bench + ".*.json"))):
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type") != "iteration":
                    continue
                name = b["run_name"]
                times.setdefault(name, []).append(b["real_time"] * unit[b["time_unit"]])
                counters[name] = b
    return times, counters

def median(values):
    return statistics.median(values)

def spread(values):
    q = statistics.quantiles(values, n=4) if len(values) > 1 else [values[0]] * 3
    return f"±{(q[2] - q[0]) / 2 / q[1] * 100:3.0f}%"

ops, _ = runs("float48_bench")
n = len(next(iter(ops.values())))
# Each iteration of the latency benchmarks is a chain of 256 dependent operations.
print(f"Latency per operation, ns (median of {n} repetitions)")
for op in ("Add", "Multiply", "Divide"):
    f48, x87 = ops[f"Float48{op}Chain"], ops[f"Extended{op}Chain"]
    print(f"  {op.lower():<9} Float48 {median(f48) / 256:7.2f} {spread(f48)}   "
          f"x87 {median(x87) / 256:7.2f} {spread(x87)}   ratio {median(f48) / median(x87):5.2f}")
f48, own, sinl = ops["Float48SinChain"], ops["ExtendedSinChain/Own"], ops["ExtendedSinChain/Sinl"]
print(f"  {'sine':<9} Float48 {median(f48) / 256:7.2f} {spread(f48)}   "
      f"x87 build's own {median(own) / 256:7.2f} {spread(own)}   ratio {median(f48) / median(own):5.2f}"
      f"   glibc sinl {median(sinl) / 256:7.2f} {spread(sinl)}   ratio {median(f48) / median(sinl):5.2f}")

x87, _ = runs("frame_bench_x87")
f48, _ = runs("frame_bench_float48")
print("Start-up table, one frame (project, erase, draw) and ProjectPage alone, us; "
      "a frame's budget is 142.7 us")
for name in sorted(x87):
    a, b = x87[name], f48[name]
    print(f"  {name:<22} x87 {median(a) / 1e3:8.2f} {spread(a)}   "
          f"Float48 {median(b) / 1e3:8.2f} {spread(b)}   ratio {median(b) / median(a):5.2f}")

times, counters = runs("capture_bench")
if times:
    print("One capture frame as PNG, us and bytes")
    base = "EncodeWithLibpngDefaults"
    for name in sorted(n for n in times if n.startswith("Encode")):
        t = times[name]
        print(f"  {name:<24} {median(t) / 1e3:8.1f} {spread(t)}   {counters[name]['bytes']:8.0f} bytes"
              f"   time ratio to libpng defaults {median(t) / median(times[base]):5.2f}")
    t = times["AnimateTurn"]
    print(f"The animated capture of a turn, 720 frames: {median(t) / 1e6:6.1f} ms {spread(t)}, "
          f"{counters['AnimateTurn']['bytes']:.0f} bytes")
    print("A turn's frames squeezed each way, ms and bytes of squeezed pixels"
          " (squeeze 0 the capture's own, 1 zlib's runs, 2 zlib level 9, 3 zlib level 1;"
          " stored 0 the changed rectangle, 1 whole frames; PNG's filter number)")
    base = "SqueezeTurn/squeeze:0/stored:0/filter:0"
    for name in sorted(n for n in times if n.startswith("SqueezeTurn")):
        t = times[name]
        print(f"  {name:<40} {median(t) / 1e6:7.1f} {spread(t)}   {counters[name]['bytes']:8.0f} bytes"
              f"   ratios to the capture's: time {median(t) / median(times[base]):5.2f}"
              f"  size {counters[name]['bytes'] / counters[base]['bytes']:5.2f}")

times, counters = runs("terminal_bench")
if times:
    print("One terminal frame, us and bytes sent; a frame has 14268 us")
    for name in sorted(times):
        t = times[name]
        line = f"  {name:<36} {median(t) / 1e3:8.1f} {spread(t)}   {counters[name]['bytes']:8.0f} bytes"
        # Our sixel encoder beside libsixel's on the same picture.
        if name.startswith("EncodeWithLibsixel/scale:"):
            ours = times.get("SendGraphics/protocol:2/scale:" + name.split(":")[-1])
            if ours:
                line += f"   time ratio to ours {median(t) / median(ours):5.1f}"
        print(line)

times, counters = runs("scaler_bench")
if times:
    print("The window's scaling of one frame's changes, us, rectangles and pixels written")
    for name in sorted(times):
        t = times[name]
        print(f"  {name:<28} {median(t) / 1e3:8.1f} {spread(t)}   "
              f"{counters[name]['rects']:6.0f} rectangles {counters[name]['pixels']:7.0f} pixels")
PY
