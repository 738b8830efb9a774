#!/usr/bin/env bash
# Runs the render benchmarks (5 repetitions each) and prints, for each one,
# the median of its repetitions divided by the median of BM_Memcpy of the same
# image size (plane 382 x 414, strip 20 x 406), in wall time ("/memcpy") and
# in CPU time ("cpu /memcpy"), next to the in-run counters x_memcpy and
# x_memcpy_cpu (median of single runs over median of single memcpys).
#   bench/render/ratios.sh BUILD_DIR [extra benchmark flags, e.g. a filter]
# Needs a release build (RelWithDebInfo) with Google Benchmark installed.
set -euo pipefail
build=${1:-build/release}
shift || true
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bench/render/render_bench" --benchmark_format=json "$@" >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"]
floors = {}
for b in runs:
    if b["run_name"].startswith("BM_Memcpy/"):
        w, h = b["run_name"].split("/")[1:3]
        floors[(int(w), int(h))] = b
plane, strip = floors.get((382, 414)), floors.get((20, 406))
print(f"{'benchmark':48} {'wall us':>8} {'/memcpy':>8} {'cpu /memcpy':>11} {'x_memcpy':>9} {'x_memcpy_cpu':>12}")
for b in runs:
    name = b["run_name"]
    if name.startswith("BM_Memcpy/"):
        continue
    floor = strip if name.startswith("BM_StripJob") else plane
    wall = b["real_time"] / floor["real_time"]
    cpu = b["cpu_time"] / floor["cpu_time"]
    nan = float("nan")
    print(f"{name:48} {b['real_time'] / 1000:8.1f} {wall:8.1f} {cpu:11.1f} "
          f"{b.get('x_memcpy', nan):9.1f} {b.get('x_memcpy_cpu', nan):12.1f}")
print(f"memcpy medians: plane {plane['real_time'] / 1000:.1f} us, strip {strip['real_time'] / 1000:.2f} us")
PY
