#!/usr/bin/env python3
"""Zorv.dll against the Linux build, through a host that loads it by name.

1. The Linux `zorv synth` writes the conformance inputs (tests/conformance).
2. The host program measures them, and the real captures when present, once
   natively with libzorv.so and once under Wine with Zorv.dll.
3. Both outputs must be equal line for line (measures and SaveBitmap's file),
   and the DLL's columns must equal the committed expected.csv.

Usage: compare_with_linux.py --linux-build DIR --host EXE --dll DLL --inputs TXT
           --expected CSV --work DIR [--realprints DIR] -- EMULATOR...
Exit status 77 (skipped) when the Linux build lacks the tool or the host.
"""
import argparse
import csv
import glob
import io
import os
import shlex
import subprocess
import sys

SKIP = 77
# Columns of the tool's CSV that the six exports give (the ring details of
# --details come from internal functions).
TOOL_COLUMNS = ["file", "width", "height", "threshold", "coverage", "offset_x", "offset_y",
                "mean", "variance", "ring_score", "status", "reason"]


def read_csv(text):
    return list(csv.DictReader(io.StringIO(text, newline="")))


def inputs(path):
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        if line and not line.startswith("#"):
            name, *args = shlex.split(line)
            yield name, args


def run(cmd, **kw):
    proc = subprocess.run(cmd, capture_output=True, text=True, **kw)
    if proc.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (proc.returncode, " ".join(cmd), proc.stderr))
    return proc.stdout


def compare(label, linux, windows, failures):
    if linux == windows:
        print("%s: %d lines equal" % (label, len(linux.splitlines()) - 1))
        return
    for i, (a, b) in enumerate(zip(linux.splitlines(), windows.splitlines())):
        if a != b:
            failures.append("%s line %d\n  linux:   %s\n  windows: %s" % (label, i, a, b))
    if len(linux.splitlines()) != len(windows.splitlines()):
        failures.append("%s: line counts differ" % label)


def main():
    p = argparse.ArgumentParser()
    for name in ("--linux-build", "--host", "--dll", "--inputs", "--expected", "--work"):
        p.add_argument(name, required=True)
    p.add_argument("--realprints")
    p.add_argument("emulator", nargs="*")
    a = p.parse_args()
    for name in ("linux_build", "host", "dll", "inputs", "expected"):
        setattr(a, name, os.path.abspath(getattr(a, name)))

    tool = os.path.join(a.linux_build, "tools", "zorv")
    linux_host = os.path.join(a.linux_build, "tests", "windows", "zorv_dll_host")
    linux_lib = os.path.join(a.linux_build, "libzorv.so")
    for path in (tool, linux_host, linux_lib):
        if not os.path.exists(path):
            print("skipped: no %s (build the Linux tree first)" % path)
            return SKIP

    work = os.path.abspath(a.work)
    images = os.path.join(work, "conformance")
    os.makedirs(images, exist_ok=True)
    names = []
    for name, args in inputs(a.inputs):
        run([tool, "synth", *args, "-o", name], cwd=images)
        names.append(name)

    sets = [("conformance", images, names)]
    if a.realprints and os.path.isdir(a.realprints):
        real = sorted(os.path.basename(f) for f in glob.glob(os.path.join(a.realprints, "*.pgm")))
        sets.append(("realprints", os.path.abspath(a.realprints), real))

    failures = []
    for label, folder, files in sets:
        out = {}
        for side, cmd in (("linux", [linux_host, linux_lib]),
                          ("windows", [*a.emulator, a.host, a.dll])):
            bmps = os.path.join(work, label + "-" + side)
            os.makedirs(bmps, exist_ok=True)
            out[side] = run([*cmd, bmps, *files], cwd=folder)
        compare(label + " (Linux host vs DLL host)", out["linux"], out["windows"], failures)
        if label == "conformance":
            expected = read_csv(open(a.expected, encoding="utf-8", newline="").read())
            got = read_csv(out["windows"])
            want = [[r[c] for c in TOOL_COLUMNS] for r in expected]
            have = [[r[c] for c in TOOL_COLUMNS] for r in got]
            if want == have:
                print("conformance: DLL results equal expected.csv on %d images" % len(want))
            else:
                for w, h in zip(want, have):
                    if w != h:
                        failures.append("expected.csv\n  expected: %s\n  DLL:      %s"
                                        % (",".join(w), ",".join(h)))
                if len(want) != len(have):
                    failures.append("expected.csv: %d rows, DLL %d" % (len(want), len(have)))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
