#!/usr/bin/env bash
# The README's main command: a release build of the tool that runs
# `zorv demo`, then a check that every sample and picture was written.
set -euo pipefail
cd "$(dirname "$0")/../.."
cmake --workflow --preset demo
out=build/release/demo
for name in good faint off-centre empty swipe-152x309; do
  for file in "$name.bmp" "$name-spectrum.png" "$name-mask.png"; do
    [ -s "$out/$file" ] || { echo "demo: $out/$file missing" >&2; exit 1; }
  done
done
build/release/tools/zorv measure --format csv "$out"/*.bmp >/dev/null
echo "demo: all samples and pictures written"
