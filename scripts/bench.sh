#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them with repeated runs, printing
# the median ratios at the end. Extra arguments go to the benchmark binary,
# e.g. scripts/bench.sh --benchmark_filter=256x256
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset bench >/dev/null
exec build/bench/bench/zorv_bench --benchmark_repetitions=5 \
  --benchmark_report_aggregates_only=true "$@"
