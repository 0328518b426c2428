#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them: 9 repetitions of each,
# randomly interleaved so that a busy machine slows all of them alike, then
# the table of median ratios. Extra arguments go to the benchmark binary,
# e.g. scripts/bench.sh --benchmark_filter=256x256; the WSQ rows time the shipped decoder
# beside the earlier one (DecodeWsqBefore) on ../shared/data/wsq or $ZORV_WSQ_DIR.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --workflow --preset bench >/dev/null
exec build/bench/bench/zorv_bench --benchmark_repetitions=9 --benchmark_min_time=0.1 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true "$@"
