#!/usr/bin/env bash
# Runs the render benchmarks and prints, for each, the medians over the
# repetitions of its in-run counters: time as a multiple of a memcpy of the
# same bytes in wall time (x_memcpy) and CPU time (x_memcpy_cpu), minor page
# faults per job, the median and 90th percentile of one job, with the spread
# (lowest-highest) of x_memcpy and faults across repetitions.
#   bench/render/ratios.sh BUILD_DIR [--fresh] [--reps N] [benchmark flags...]
# Without --fresh all repetitions run in one process (the in-process figures).
# With --fresh every repetition of every benchmark runs in a process of its
# own, as a user's first drag does: nothing that earlier groups allocated is
# left in the heap to hide the cost of fresh pages.
# Needs a release build (RelWithDebInfo) with Google Benchmark installed.
set -euo pipefail
build=${1:-build/release}
shift || true
fresh=0
reps=5
extra=()
filter=()
while [ $# -gt 0 ]; do
  case $1 in
    --fresh) fresh=1 ;;
    --reps) reps=$2; shift ;;
    --benchmark_filter=*) filter=("$1") ;;
    *) extra+=("$1") ;;
  esac
  shift
done
bin="$build/bench/render/render_bench"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if [ $fresh = 0 ]; then
  "$bin" --benchmark_format=json --benchmark_repetitions="$reps" "${filter[@]}" "${extra[@]}" \
    >"$out/0.json"
else
  i=0
  while read -r name; do
    for ((r = 0; r < reps; ++r)); do
      "$bin" --benchmark_format=json --benchmark_filter="^${name}\$" "${extra[@]}" \
        >"$out/$i.json"
      i=$((i + 1))
    done
  done < <("$bin" --benchmark_list_tests "${filter[@]}")
fi
python3 - "$out" "$fresh" <<'PY'
import glob, json, statistics, sys
runs = {}
for path in sorted(glob.glob(sys.argv[1] + "/*.json")):
    for b in json.load(open(path))["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        runs.setdefault(b["run_name"], []).append(b)
mode = "fresh process per repetition" if sys.argv[2] == "1" else "one process"
print(f"({mode}; medians over repetitions, [lowest-highest])")
print(f"{'benchmark':44} {'reps':>4} {'median us':>9} {'p90 us':>8} {'x_memcpy':>18} "
      f"{'x_memcpy_cpu':>12} {'faults/job':>18}")
for name, rs in runs.items():
    if name.startswith("BM_Memcpy/"):
        continue
    def col(key):
        return [r[key] for r in rs if key in r]
    def med(key):
        v = col(key)
        return statistics.median(v) if v else float("nan")
    x, f = col("x_memcpy"), col("faults_per_job")
    xs = f"{med('x_memcpy'):6.2f} [{min(x):.1f}-{max(x):.1f}]" if x else ""
    fs = f"{med('faults_per_job'):6.1f} [{min(f):.0f}-{max(f):.0f}]" if f else ""
    print(f"{name:44} {len(rs):4} {med('median_us'):9.1f} {med('p90_us'):8.1f} {xs:>18} "
          f"{med('x_memcpy_cpu'):12.2f} {fs:>18}")
floors = {n: statistics.median(r["real_time"] for r in rs) / 1000
          for n, rs in runs.items() if n.startswith("BM_Memcpy/")}
print("memcpy medians (us): " + ", ".join(f"{n[10:]} {t:.2f}" for n, t in floors.items()))
PY
