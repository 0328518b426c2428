#!/bin/sh
# Runs inside a clean Debian root after `apt-get install ./*.deb`: uses what
# the packages installed the way a user would, from /usr/bin and /usr/lib, with
# no variable pointing anywhere. The folder holding this script also holds the
# consumer projects (consumer/, and io-consumer/ from tests/readers/consumer).
# WORK keeps the generated prints and the tool's rows for the caller to compare.
#   installed_check.sh VERSION WORK
set -eu
version=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work" && mkdir -p "$work"
cd "$work"
step() { echo "installed: $*"; }

step "zorv --version"
test "$(zorv --version)" = "zorv $version"
man -w zorv >/dev/null 2>&1 || test -s /usr/share/man/man1/zorv.1.gz

step "zorv demo"
zorv demo -o demo >demo.txt
for name in good faint off-centre empty swipe-152x309; do
  test -s "demo/$name.bmp" && test -s "demo/$name-spectrum.png" && test -s "demo/$name-mask.png"
done

step "zorv measure on a generated folder"
mkdir prints
for seed in 1 2 3; do zorv synth --seed "$seed" -o "prints/print-$seed.pgm"; done
zorv synth --seed 4 --size 300x200 -o prints/print-4.png
zorv synth --pattern empty -o prints/empty.bmp
zorv measure -q --format csv prints >tool.csv
test "$(wc -l <tool.csv)" -eq 6
grep -q '^prints/print-4.png,300,200,' tool.csv

step "a C program built with pkg-config --cflags --libs zorv"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror -o by-pkg-config "$here/consumer/consumer.c" $(pkg-config --cflags --libs zorv)
./by-pkg-config >by-pkg-config.txt

step "a C program built with find_package(Zorv)"
cmake -S "$here/consumer" -B consumer-build >/dev/null
cmake --build consumer-build >/dev/null
consumer-build/consumer >by-cmake.txt
cmp by-pkg-config.txt by-cmake.txt
ldd consumer-build/consumer | grep -q 'libzorv\.so\.3 => /'

step "a C program of the readers library by pkg-config zorv_io and find_package(Zorv COMPONENTS io)"
# shellcheck disable=SC2046
cc -std=c99 -Wall -Werror -o io-by-pkg-config "$here/io-consumer/io_consumer.c" $(pkg-config --cflags --libs zorv_io)
./io-by-pkg-config | grep -q "^zorv_io $version: p.pgm,2,2,"
cmake -S "$here/io-consumer" -B io-consumer-build >/dev/null
cmake --build io-consumer-build >/dev/null
io-consumer-build/io_consumer >/dev/null

step "/usr/bin/python3: import zorv, measure an array and a file"
/usr/bin/python3 - "$version" <<'PY'
import sys
import numpy
import zorv

assert zorv.__version__ == sys.argv[1], zorv.__version__
image = numpy.full((40, 50), 220, numpy.uint8)
image[10:30, 15:35] = 30
m = zorv.measure(image)
assert (m.status, m.width, m.height, m.coverage) == ("ok", 50, 40, 20), m
[row] = zorv.measure_file("prints/print-1.pgm")
with open("tool.csv", newline="") as f:
    tool = {r["file"]: r for r in zorv.read_csv(f)}
assert row.as_dict() == dict(tool["prints/print-1.pgm"]), (row, tool["prints/print-1.pgm"])
from zorv import _io

assert _io.version() == sys.argv[1]
print("installed:", zorv.__file__, zorv.load_library()._name, _io.libraries()[0]._name)
PY

step "python3 -m zorv.dask --workers 2"
python3 -m zorv.dask prints --workers 2 -o dask.csv 2>dask.err || { cat dask.err; exit 1; }
cmp tool.csv dask.csv

step "python3 -m zorv.report"
zorv measure -q --format csv --details prints >details.csv
python3 -m zorv.report details.csv -o report --images . --worst 3 >report.txt
test -s report/index.html
grep -q 'print-4.png' report/index.html

step "all checks passed"
