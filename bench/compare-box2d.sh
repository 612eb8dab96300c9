#!/usr/bin/env bash
# compare-box2d.sh <build-dir> [rounds]: runs the patched and the stock Box2D
# benchmark alternately (rounds times each, default 7) and prints the median CPU
# time of each and their ratio (patched / stock). Needs -DTARNWING_BENCH=ON.
set -euo pipefail
dir=$1
rounds=${2:-7}
run() {
  "$dir/bench/$1" --benchmark_format=csv --benchmark_min_time=2 2>/dev/null | awk -F, '/^"BM_PyramidSteps"/ { print $4 }'
}
patched=()
stock=()
for ((i = 0; i < rounds; i++)); do
  patched+=("$(run bench_box2d_patched)")
  stock+=("$(run bench_box2d_stock)")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
p=$(median "${patched[@]}")
s=$(median "${stock[@]}")
echo "patched: ${patched[*]} ms (median $p)"
echo "stock:   ${stock[*]} ms (median $s)"
awk -v p="$p" -v s="$s" 'BEGIN { printf "ratio patched/stock: %.3f\n", p / s }'
