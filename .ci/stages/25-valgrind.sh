#!/usr/bin/env bash
# valgrind memcheck over the ordinary test suite: no error and no definitely
# lost byte in any test executable. The allocation-failure tests (label
# alloc-failure) replace the allocator and stay out; so do the tests on
# multi-GiB mappings, which memcheck would take minutes to shadow.
# Run alone: .ci/stages/25-valgrind.sh (builds build/ci when it is missing).
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${ZORV_VALGRIND_BUILD:-build/ci}
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  cmake --preset ci >/dev/null
  cmake --build --preset ci -j "$(nproc)"
fi

valgrind_args=(--quiet --error-exitcode=99 --leak-check=full --show-leak-kinds=definite
  --errors-for-leak-kinds=definite --soname-synonyms=somalloc=nouserintercepts)
export GTEST_FILTER='-*BeyondLimits*'
root=$(cd "$build" && pwd)
failed=0
count=0
while IFS=$'\t' read -r name dir env cmd; do
  # Only the project's own executables; script checks gain nothing here.
  first=$(jq -r '.[0]' <<<"$cmd")
  case "$first" in "$root"/*) ;; *) continue ;; esac
  mapfile -t argv < <(jq -r '.[]' <<<"$cmd")
  mapfile -t envs < <(jq -r '.[]' <<<"$env")
  start=$SECONDS
  if (cd "$dir" && env "${envs[@]}" valgrind "${valgrind_args[@]}" "${argv[@]}" >"$root/valgrind-$name.log" 2>&1); then
    echo "valgrind: $name clean ($((SECONDS - start)) s)"
  else
    echo "valgrind: $name FAILED, log follows"
    tail -n 80 "$root/valgrind-$name.log"
    failed=$((failed + 1))
  fi
  count=$((count + 1))
done < <(ctest --test-dir "$build" --show-only=json-v1 -LE alloc-failure |
  jq -r '.tests[] | [.name,
    ((.properties // []) | map(select(.name == "WORKING_DIRECTORY")) | .[0].value // "."),
    ((.properties // []) | map(select(.name == "ENVIRONMENT")) | .[0].value // [] | tojson),
    (.command | tojson)] | @tsv')
[ "$count" -gt 0 ] || { echo "valgrind: no test executable found in $build"; exit 1; }
echo "valgrind: $count executables, $failed failed"
[ "$failed" -eq 0 ]
