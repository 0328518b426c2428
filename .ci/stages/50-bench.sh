#!/usr/bin/env bash
# Builds the benchmarks and runs each once, briefly, so that they keep
# building and running. No time is judged here.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --workflow --preset bench
build/bench/bench/zorv_bench --benchmark_min_time=0.001 >/dev/null
echo "benchmarks: built and ran once"
