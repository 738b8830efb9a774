#!/usr/bin/env bash
# Runs the render benchmarks and prints, for each one, the median time of its
# repetitions divided by the median time of BM_Memcpy of the same image size
# (plane 382 x 414 or strip 20 x 406), next to the in-run x_memcpy counter.
#   bench/render/ratios.sh BUILD_DIR [extra benchmark flags...]
set -euo pipefail
build=${1:-build/release}
shift || true
out=$(mktemp)
trap 'rm -f "$out"' EXIT
"$build/bench/render/render_bench" --benchmark_format=json "$@" >"$out"
python3 - "$out" <<'PY'
import json, sys
runs = [b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"]
memcpy = {}
for b in runs:
    if b["run_name"].startswith("BM_Memcpy/"):
        w, h = b["run_name"].split("/")[1:3]
        memcpy[(int(w), int(h))] = b["real_time"]
plane, strip = memcpy.get((382, 414)), memcpy.get((20, 406))
print(f"{'benchmark':48} {'median us':>10} {'/memcpy':>8} {'x_memcpy':>9}")
for b in runs:
    name = b["run_name"]
    if name.startswith("BM_Memcpy/"):
        continue
    floor = strip if name.startswith("BM_StripJob") else plane
    t = b["real_time"] / 1000.0 if b["time_unit"] == "ns" else b["real_time"]
    ratio = b["real_time"] / floor if floor else float("nan")
    print(f"{name:48} {t:10.1f} {ratio:8.1f} {b.get('x_memcpy', float('nan')):9.1f}")
print(f"memcpy medians: plane {plane / 1000:.1f} us, strip {strip / 1000:.2f} us")
PY
