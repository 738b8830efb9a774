#!/usr/bin/env bash
# Runs the speed benchmarks of two builds side by side, interleaved in one
# run (A, B, A, B, ...), each repetition in a fresh process, and prints one
# table: the median over the repetitions for each build.
#   bench/side_by_side.sh BUILD_A BUILD_B [--reps N]
# Rows: the render jobs (render_bench, CPU and wall ratios to a memcpy of the
# same bytes, minor page faults per job), the sphere (sphere_bench), the pick
# on the plane at 32 and 8 bits (median and p99 in microseconds) and the peak
# resident memory of a 10,000-step drag (ui_pick_bench). Both builds need the
# targets render_bench, sphere_bench and ui_pick_bench (RelWithDebInfo).
set -euo pipefail
a=${1:?build A}
b=${2:?build B}
shift 2
reps=5
if [ "${1:-}" = --reps ]; then reps=$2; fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

render='^BM_PlaneJob/|^BM_PlaneJobOnWorker/|^BM_EmptyJobOnWorker|^BM_StripJob/'
sphere='^BM_RenderSphereNow/176/191|^BM_ShadeSpherePixels/176/191'
i=0
for ((r = 0; r < reps; ++r)); do
  for side in A B; do
    dir=$a
    [ $side = B ] && dir=$b
    while read -r name; do
      "$dir/bench/render/render_bench" --benchmark_format=json \
        --benchmark_filter="^${name}\$" >"$out/$side.render.$i.json"
      i=$((i + 1))
    done < <("$dir/bench/render/render_bench" --benchmark_list_tests --benchmark_filter="$render")
    "$dir/bench/sphere/sphere_bench" --benchmark_format=json --benchmark_filter="$sphere" \
      >"$out/$side.sphere.$r.json"
    "$dir/bench/ui/ui_pick_bench" --benchmark_format=json \
      --benchmark_filter='^BM_Pick/|^BM_Drag10000' >"$out/$side.pick.$r.json"
  done
done

python3 - "$out" "$a" "$b" <<'PY'
import glob, json, statistics, sys
out, names = sys.argv[1], {"A": sys.argv[2], "B": sys.argv[3]}
runs = {"A": {}, "B": {}}
for path in glob.glob(out + "/*.json"):
    side = path.rsplit("/", 1)[1][0]
    for bm in json.load(open(path))["benchmarks"]:
        if bm["name"].startswith("BM_Memcpy"):
            continue
        # sphere_bench reports only the aggregates of its own repetitions:
        # their median stands for one run of it.
        if bm.get("run_type") == "aggregate" and bm.get("aggregate_name") != "median":
            continue
        if bm.get("run_type") == "aggregate" and "repeats:" not in bm["run_name"]:
            continue
        runs[side].setdefault(bm["run_name"].replace("/repeats:5", ""), []).append(bm)

def med(side, name, key):
    v = [x[key] for x in runs[side].get(name, []) if key in x]
    return statistics.median(v) if v else float("nan")

print(f"A = {names['A']}\nB = {names['B']}\n(medians over repetitions, each in a fresh process)")
cols = [("x_memcpy_cpu", "x cpu"), ("x_memcpy", "x wall"), ("median_us", "med us"),
        ("p99_us", "p99 us"), ("faults_per_job", "faults"), ("peak_rss_mb", "rss MB")]
print(f"{'benchmark':58}" + "".join(f"{h + ' A':>11}{h + ' B':>11}" for _, h in cols))
for name in sorted(set(runs["A"]) | set(runs["B"])):
    line = f"{name[:58]:58}"
    for key, _ in cols:
        va, vb = med("A", name, key), med("B", name, key)
        line += "".join(f"{v:11.2f}" if v == v else f"{'':11}" for v in (va, vb))
    print(line)
PY
