#!/usr/bin/env bash
# The baseline paths as processors without the wider instruction sets run
# them: the fast path's tests, the WSQ tests (every path's pixels against the
# earlier decoder) and the conformance set under qemu-x86_64 as a Nehalem
# (SSE4.2, no AVX, no AVX2) and a Conroe (SSSE3, no SSE4.1), where the kernel
# choice falls back to SSE2 and an SSE4.1 instruction in baseline code stops
# the run. qemu 7.2 runs AVX2 instructions whatever the model, so AVX code
# outside the AVX kernel files is looked for in the built code instead
# (.ci/lib/check-baseline-isa.sh).
# Run alone: .ci/stages/36-baseline-isa.sh (installs .ci/packages/baseline-isa.txt).
set -euo pipefail
cd "$(dirname "$0")/../.."
jobs=${ZORV_JOBS:-$(nproc)}
start=$SECONDS
[ "$(uname -m)" = x86_64 ] || { echo "baseline-isa: not an x86-64 machine, skipped"; exit 0; }
scripts/setup-deps.sh .ci/packages/baseline-isa.txt
cmake --preset ci >/dev/null
cmake --build --preset ci -j "$jobs" --target zorv zorv-tool fast_path_test readers_test >/dev/null

.ci/lib/check-baseline-isa.sh build/ci/libzorv.so build/ci/CMakeFiles/zorv_objects.dir
.ci/lib/check-baseline-isa.sh build/ci/tools/zorv build/ci/CMakeFiles/zorv_objects.dir \
  build/ci/readers build/ci/tools

for cpu in Nehalem Conroe; do
  run=(qemu-x86_64 -cpu "$cpu")
  "${run[@]}" build/ci/tests/frequency/fast_path_test --gtest_brief=1
  "${run[@]}" build/ci/tests/readers/readers_test --gtest_filter='Wsq*' --gtest_brief=1
  cmake -DZORV="$PWD/build/ci/tools/zorv" "-DZORV_EMULATOR=qemu-x86_64;-cpu;$cpu" \
    -DWORK="$PWD/build/ci/baseline-isa-$cpu" -P tests/conformance/run_conformance.cmake
  echo "baseline-isa: $cpu passed"
done
echo "baseline-isa stage: $((SECONDS - start)) s"
