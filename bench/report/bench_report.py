#!/usr/bin/python3
"""Scale of python3 -m zorv.report: a report over a generated results CSV
(1,000,000 rows by default) must take under 60 s, under 1 GB of memory, and
give an index.html under 5 MB.

    /usr/bin/python3 bench/report/bench_report.py [--rows N] [--keep DIR] [--seed S]

Writes the CSV in the tool's columns (with --details and finger_position):
plausible values, 2 % errors with a few reasons, 3 % no_dark_pixel, a third
of the prints rejected by the ring test, and file names with commas, quotes
and non-ASCII letters. Then runs the report in a child process and prints
its wall time, peak resident memory (the child's maximum RSS), the size of
index.html and of the whole folder. Exit status 1 when a target is missed.
"""

import argparse
import csv
import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

import numpy as np

ROOT = pathlib.Path(__file__).resolve().parents[2]
HEADER = ["file", "width", "height", "threshold", "coverage", "offset_x", "offset_y", "mean",
          "variance", "ring_score", "status", "low_max", "trough", "peak_sum", "peak_radius",
          "ring_status", "saturated_samples", "low_saturated", "crop_width", "crop_height",
          "finger_position", "reason"]
REASONS = ["no such file or folder", "unknown file format (not PGM/PPM, BMP, PNG or TIFF)",
           "truncated pixel data (needs 65536 bytes, 1024 present)", "16-bit samples"]
TARGETS = {"seconds": 60.0, "memory_mb": 1024.0, "index_mb": 5.0}


def generate(path, count, seed):
    rng = np.random.default_rng(seed)
    kind = rng.random(count)  # < 0.02 error, < 0.05 no dark pixel
    width = rng.choice([256, 288, 300, 500], count)
    height = rng.choice([256, 118, 400, 500], count)
    threshold = rng.integers(60, 230, count)
    coverage = np.clip(rng.normal(55, 20, count), 0, 100).astype(int)
    offset = np.clip(rng.normal(0, 25, (2, count)), -200, 200).astype(int)
    mean = np.clip(rng.normal(130, 30, count), 0, 255).astype(int)
    variance = np.clip(rng.gamma(2.0, 1200, count), 0, 16000).astype(int)
    ring = rng.random(count)  # < 0.3 no_peak, < 0.32 no_dip
    score = rng.normal(20000, 25000, count).astype(int)
    radius = rng.integers(20, 46, count)
    saturated = rng.integers(0, 16201, count)
    names = ["print", "left, thumb", 'say "cheese"', "empreinte-doigt-é", "指紋"]
    with open(path, "w", newline="", encoding="utf-8") as handle:
        writer = csv.writer(handle, lineterminator="\r\n")
        writer.writerow(HEADER)
        for at in range(count):
            name = f"scans/batch-{at // 1000:04d}/{names[at % 5]}-{at:07d}.pgm"
            if kind[at] < 0.02:
                writer.writerow([name] + [""] * 9 + ["error"] + [""] * 10
                                + [REASONS[at % len(REASONS)]])
                continue
            dark = kind[at] >= 0.05
            status = "ok" if dark else "no_dark_pixel"
            rejected = "no_peak" if ring[at] < 0.3 else "no_dip" if ring[at] < 0.32 else ""
            value = -2 if rejected == "no_peak" else -1 if rejected == "no_dip" else score[at]
            writer.writerow([
                name, width[at], height[at], threshold[at] if dark else 0,
                coverage[at] if dark else 0,
                offset[0, at] if dark else "", offset[1, at] if dark else "",
                mean[at] if dark else "", variance[at] if dark else "", value, status,
                91800, 20000, 40000, radius[at], rejected or "scored", saturated[at],
                1 if saturated[at] > 8100 else 0, 1 << (int(width[at]).bit_length() - 1),
                1 << (int(height[at]).bit_length() - 1), "",
                "" if dark else "no pixel at or below threshold 0"])


def folder_size(path):
    return sum(f.stat().st_size for f in pathlib.Path(path).rglob("*") if f.is_file())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--rows", type=int, default=1_000_000)
    parser.add_argument("--seed", type=int, default=17)
    parser.add_argument("--keep", metavar="DIR", help="write CSV and report here and keep them")
    args = parser.parse_args()

    work = args.keep or tempfile.mkdtemp(prefix="zorv-report-bench-")
    os.makedirs(work, exist_ok=True)
    csv_path = os.path.join(work, "results.csv")
    out = os.path.join(work, "report")
    started = time.perf_counter()
    generate(csv_path, args.rows, args.seed)
    print(f"generated {args.rows:,} rows ({os.path.getsize(csv_path) / 1e6:.1f} MB) in "
          f"{time.perf_counter() - started:.1f} s")

    env = dict(os.environ, PYTHONPATH=str(ROOT / "python"), PYTHONDONTWRITEBYTECODE="1")
    started = time.perf_counter()
    subprocess.run([sys.executable, "-m", "zorv.report", csv_path, "-o", out], env=env,
                   check=True, stdout=subprocess.DEVNULL)
    seconds = time.perf_counter() - started
    # ru_maxrss of the children: the report's own peak (the generator ran here).
    memory_mb = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024
    index_mb = os.path.getsize(os.path.join(out, "index.html")) / 1e6
    figures = {"seconds": seconds, "memory_mb": memory_mb, "index_mb": index_mb}
    units = {"seconds": "s", "memory_mb": "MB", "index_mb": "MB"}
    print(f"report over {args.rows:,} rows; folder {folder_size(out) / 1e6:.1f} MB "
          "(with the CSV copy)")
    missed = False
    for name, limit in TARGETS.items():
        ok = figures[name] < limit
        missed |= not ok
        print(f"  {name:10} {figures[name]:10.2f} {units[name]:3} (target < {limit:g}) "
              f"{'ok' if ok else 'MISSED'}")
    if not args.keep:
        import shutil
        shutil.rmtree(work)
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
