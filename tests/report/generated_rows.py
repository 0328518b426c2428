"""A large results CSV in the tool's --details columns, generated: prints of
several sizes (so several crop sizes), a few errors and prints without a dark
pixel, and rejections of both kinds with and without a saturated spectrum."""

import csv

import numpy as np

HEADER = ["file", "width", "height", "threshold", "coverage", "offset_x", "offset_y", "mean",
          "variance", "ring_score", "status", "low_max", "trough", "peak_sum", "peak_radius",
          "ring_status", "saturated_samples", "low_saturated", "crop_width", "crop_height",
          "finger_position", "reason"]
# (width, height, crop) of common captures, the first most often.
SIZES = [(256, 256, (256, 256)), (500, 500, (256, 256)), (288, 118, (256, 64)),
         (152, 309, (128, 256)), (804, 752, (512, 512)), (1608, 1000, (1024, 512))]
REASONS = ["no such file or folder", "unknown file format (not PGM/PPM, BMP, PNG or TIFF)",
           "truncated pixel data (needs 65536 bytes, 1024 present)"]


def write_rows(path, count, seed=5):
    rng = np.random.default_rng(seed)
    kind = rng.random(count)  # < 0.01 error, < 0.03 no dark pixel
    size = rng.choice(len(SIZES), count, p=[0.35, 0.2, 0.15, 0.15, 0.1, 0.05])
    coverage = np.clip(rng.normal(60, 18, count), 0, 100).astype(int)
    ring = rng.random(count)  # < 0.2 no_peak, < 0.3 no_dip
    clipped = rng.random(count) < np.where(size >= 4, 0.8, 0.15)
    score = (rng.normal(15000, 9000, count) + 200 * coverage).astype(int)
    offset = np.clip(rng.normal(0, 20, (2, count)), -150, 150).astype(int)
    with open(path, "w", newline="", encoding="utf-8") as handle:
        writer = csv.writer(handle, lineterminator="\r\n")
        writer.writerow(HEADER)
        for at in range(count):
            name = f"scans/batch-{at // 1000:04d}/print-{at:07d}.pgm"
            width, height, (pw, ph) = SIZES[size[at]]
            if kind[at] < 0.01:
                writer.writerow([name] + [""] * 9 + ["error"] + [""] * 10
                                + [REASONS[at % len(REASONS)]])
                continue
            dark = kind[at] >= 0.03
            status = "ok" if dark else "no_dark_pixel"
            rejected = "no_peak" if ring[at] < 0.2 else "no_dip" if ring[at] < 0.3 else ""
            value = -2 if rejected == "no_peak" else -1 if rejected == "no_dip" else score[at]
            saturated = int(rng.integers(8100, 16000) if clipped[at] else rng.integers(0, 8100))
            writer.writerow([
                name, width, height, 150 if dark else 0, coverage[at] if dark else 0,
                offset[0, at] if dark else "", offset[1, at] if dark else "",
                140 if dark else "", 3000 if dark else "", value, status,
                91800, 40000, 60000, 20 + at % 26, rejected or "scored", saturated,
                int(saturated > 8000), pw, ph, "",
                "" if dark else "no pixel at or below threshold 0"])
