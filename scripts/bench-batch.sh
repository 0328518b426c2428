#!/usr/bin/env bash
# Batch scaling of `zorv measure -j N`: writes 1,000 synthetic prints of
# 256x256 (once, into build/bench/batch-images), then times the measurement of
# all of them with 1, 2, 4, ... jobs up to the number of cores (best of 3 runs
# each) and prints images per second and the speed-up over one job.
# Usage: scripts/bench-batch.sh [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-1000}
cmake --preset bench >/dev/null
cmake --build build/bench --target zorv-tool >/dev/null
zorv=build/bench/tools/zorv
dir=build/bench/batch-images
if [ "$(find "$dir" -name '*.pgm' 2>/dev/null | wc -l)" -ne "$count" ]; then
  rm -rf "$dir" && mkdir -p "$dir"
  for i in $(seq 1 "$count"); do
    "$zorv" synth --size 256x256 --seed "$i" --period $((6 + i % 6)) -o "$dir/$(printf %04d "$i").pgm"
  done
fi

cores=$(nproc)
jobs=(1)
n=2
while [ "$n" -lt "$cores" ]; do jobs+=("$n"); n=$((n * 2)); done
jobs+=("$cores")

best_of_3() {
  local best=""
  for _ in 1 2 3; do
    local start end t
    start=$(date +%s.%N)
    "$zorv" measure "$dir" -j "$1" -q --format csv >/dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" -eq 1 ]; then best=$t; fi
  done
  echo "$best"
}

printf '%6s %10s %12s %9s %11s\n' jobs seconds images/s speed-up "per job"
one=""
for j in "${jobs[@]}"; do
  t=$(best_of_3 "$j")
  [ -n "$one" ] || one=$t
  printf '%6d %10.3f %12.0f %9.2f %11.2f\n' "$j" "$t" "$(echo "$count / $t" | bc -l)" \
    "$(echo "$one / $t" | bc -l)" "$(echo "$one / $t / $j" | bc -l)"
done
