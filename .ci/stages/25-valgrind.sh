#!/usr/bin/env bash
# valgrind memcheck over the ordinary test suite: no error and no definitely
# lost byte in any test executable. The allocation-failure tests (label
# alloc-failure) replace the allocator and stay out; so do the tests on
# multi-GiB mappings, which memcheck would take minutes to shadow. Tests built
# with -march=native (label native-isa) stay out as well: memcheck stops with
# SIGILL on AVX-512, and the same sources run under it in the -O2 builds.
# The sweeps of every kernel over 2^24-pixel crops (label large-crops) stay
# out too: a minute and more per kernel under memcheck; ASan runs them.
# Run alone: .ci/stages/25-valgrind.sh (builds build/ci when it is missing).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${ZORV_VALGRIND_BUILD:-build/ci}
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  cmake --preset ci >/dev/null
  cmake --build --preset ci -j "$(nproc)"
fi

valgrind_args=(--quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite
  --errors-for-leak-kinds=definite --soname-synonyms=somalloc=nouserintercepts
  --suppressions="$PWD/tests/reliability/valgrind.supp")
jobs=${ZORV_VALGRIND_JOBS:-2}
# Tests that ask for more memory than exists: memcheck's operator new aborts
# where it should throw. The signal test of resumable output stops a tool it
# started once the first rows are out, which a test slowed down by memcheck
# sees too late (the tool itself runs natively either way).
export GTEST_FILTER='-*BeyondLimits*:*Unobtainable*:ResumeAfterSignal.*'
root=$(cd "$build" && pwd)

run_one() {
  local name=$1 dir=$2 env=$3 cmd=$4 start=$SECONDS
  local argv envs
  mapfile -t argv < <(jq -r '.[]' <<<"$cmd")
  mapfile -t envs < <(jq -r '.[]' <<<"$env")
  if (cd "$dir" && env "${envs[@]}" valgrind "${valgrind_args[@]}" "${argv[@]}" \
    >"$root/valgrind-$name.log" 2>&1); then
    echo "valgrind: $name clean ($((SECONDS - start)) s)"
  else
    echo "valgrind: $name FAILED, log follows"
    grep -v '^\[' "$root/valgrind-$name.log" | tail -n 80
    return 1
  fi
}

mapfile -t tests < <(ctest --test-dir "$build" --show-only=json-v1 -LE 'alloc-failure|native-isa|large-crops' |
  jq -r '.tests[] | [.name,
    ((.properties // []) | map(select(.name == "WORKING_DIRECTORY")) | .[0].value // "."),
    ((.properties // []) | map(select(.name == "ENVIRONMENT")) | .[0].value // [] | tojson),
    (.command | tojson)] | @tsv')

source .ci/lib/job-pool.sh
pool_init "$jobs"
count=0
for line in "${tests[@]}"; do
  IFS=$'\t' read -r name dir env cmd <<<"$line"
  # Only the project's own executables; script checks gain nothing here.
  first=$(jq -r '.[0]' <<<"$cmd")
  case "$first" in "$root"/*) ;; *) continue ;; esac
  pool_run run_one "$name" "$dir" "$env" "$cmd"
  count=$((count + 1))
done
pool_wait
[ "$count" -gt 0 ] || { echo "valgrind: no test executable found in $build"; exit 1; }
echo "valgrind: $count executables, $POOL_FAILED failed"
[ "$POOL_FAILED" -eq 0 ]
