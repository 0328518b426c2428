"""Arrays that tempt mistakes give the tool's numbers: widths not a multiple of
4, slices, transposed and negative-stride views, Fortran order; each function
agrees with measure(); the caller's array is never changed."""

import os
import subprocess
import sys

import numpy as np
import pytest
from PIL import Image

import zorv
from conftest import parse_csv, run_tool

# Widths 0..3 modulo 4, a swipe, a square whose crop differs by row order,
# and one above a million pixels (the calls that release the GIL).
SIZES = ["151x97", "30x7", "129x64", "256x256", "97x300", "1x1", "5x1", "3x9", "1030x1025"]


@pytest.fixture(scope="module")
def pictures(tool, tmp_path_factory):
    """(picture, {rows: tool's row}) per size."""
    folder = tmp_path_factory.mktemp("arrays")
    out = []
    for i, size in enumerate(SIZES):
        name = f"p{i}.pgm"
        subprocess.run([str(tool), "synth", "--size", size, "--seed", str(40 + i), "-o", name],
                       cwd=folder, check=True)
        rows = {}
        for order in ("bottom-up", "top-down"):
            csv_text = run_tool(tool, ["measure", "--format", "csv", "--rows", order, name], folder)
            rows[order] = parse_csv(csv_text)[0]
        out.append((zorv.read_image(folder / name), rows))
    return out


def views(picture):
    """Arrays equal to ``picture`` with other memory layouts."""
    h, w = picture.shape
    big = np.full((2 * h + 3, 3 * w + 5), 77, dtype=np.uint8)
    big[1 : 1 + 2 * h : 2, 2 : 2 + 3 * w : 3] = picture
    yield "contiguous", picture.copy()
    yield "strided slice", big[1 : 1 + 2 * h : 2, 2 : 2 + 3 * w : 3]
    wide = np.zeros((h, w + 9), dtype=np.uint8)
    wide[:, 3 : 3 + w] = picture
    yield "column slice", wide[:, 3 : 3 + w]
    yield "transposed", np.ascontiguousarray(picture.T).T
    yield "negative strides", np.ascontiguousarray(picture[::-1, ::-1])[::-1, ::-1]
    yield "Fortran", np.asfortranarray(picture)
    ro = picture.copy()
    ro.flags.writeable = False
    yield "read-only", ro
    yield "Pillow image", Image.fromarray(picture.copy(), "L")


@pytest.mark.parametrize("rows", ["bottom-up", "top-down"])
def test_every_layout_gives_the_tools_row(pictures, rows):
    for picture, expected in pictures:
        for label, view in views(picture):
            before = np.array(view, copy=True)
            m = zorv.measure(view, rows=rows)
            got = dict(zip(zorv.COLUMNS, m.cells()))
            want = dict(expected[rows], file="")
            assert got == want, f"{label} {picture.shape}"
            assert np.array_equal(np.asarray(view), before)


@pytest.mark.parametrize("rows", ["bottom-up", "top-down"])
def test_functions_agree_with_measure(pictures, rows):
    for picture, _ in pictures:
        view = picture[::-1][::-1]  # a negative-stride view of a view
        m = zorv.measure(view, rows=rows)
        t = zorv.threshold(view, rows=rows)
        assert t == m.threshold
        assert zorv.coverage(view, rows=rows) == m.coverage
        offset = zorv.centroid_offset(view, rows=rows)
        stats = zorv.gray_statistics(view, rows=rows)
        assert offset == (None if m.offset_x is None else (m.offset_x, m.offset_y))
        assert stats == (None if m.mean is None else (m.mean, m.variance))
        assert zorv.ring_score(view, rows=rows) == m.ring_score
        # An explicit threshold is the one used, as --threshold.
        assert zorv.measure(view, threshold=t, rows=rows) == m
        assert zorv.coverage(view, threshold=0, rows=rows) == zorv.measure(view, 0, rows).coverage


def test_results_the_exports_report_stay_visible():
    flat = np.full((16, 16), 200, dtype=np.uint8)
    m = zorv.measure(flat)
    # One gray value: PreZorv gives 0, nothing is at or below 0.
    assert (m.threshold, m.coverage, m.status) == (0, 0, "no_dark_pixel")
    assert zorv.centroid_offset(flat) is None and zorv.gray_statistics(flat) is None
    assert m.reason == "no pixel at or below threshold 0"
    assert zorv.measure(flat, threshold=200).status == "ok"
    # The -2 rejection (no outer peak) is returned as the export gave it.
    dot = np.full((256, 256), 255, dtype=np.uint8)
    dot[128, 128] = 0
    assert zorv.ring_score(dot) == -2


def test_row_order_flips_the_vertical_offset():
    image = np.full((40, 20), 255, dtype=np.uint8)
    image[30:36, 8:12] = 0  # a dark patch below the centre
    # Columns 8..11 and rows 30..35: x = 9 - 10; y = 32 - 20 counted from
    # the top, 6 - 20 counted from the bottom.
    assert zorv.centroid_offset(image) == (-1, 12)
    assert zorv.centroid_offset(image, rows="top-down") == (-1, -14)


@pytest.mark.parametrize("flip", [False, True])
def test_save_bitmap_writes_the_picture(pictures, tmp_path, flip):
    for picture, _ in pictures:
        h, w = picture.shape
        path = tmp_path / f"{w}x{h}.bmp"
        zorv.save_bitmap(np.asfortranarray(picture), path, flip=flip)
        assert path.stat().st_size == 1078 + zorv.row_stride(w) * h
        with Image.open(path) as back:
            got = np.asarray(back.convert("L"))
        assert np.array_equal(got, picture[::-1] if flip else picture)
        # The tool reads the file back to the same numbers.
        if not flip:
            assert zorv.measure(zorv.read_image(path)) == zorv.measure(picture)


# A file size limit makes the write fail part-way, as a full disk does: the
# error names that cause, and no partial or empty file is left.
FAILED_WRITE = """
import errno, os, resource, signal, sys
import numpy as np, zorv
signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
resource.setrlimit(resource.RLIMIT_FSIZE, (65536, 65536))
for path in sys.argv[1:]:
    try:
        zorv.save_bitmap(np.zeros((400, 400), np.uint8), path)
        print("written")
    except OSError as e:
        print(errno.errorcode.get(e.errno), e.strerror)
"""


def test_save_bitmap_failed_write_names_the_cause(tmp_path):
    if sys.platform == "win32":
        pytest.skip("no file size limit on Windows")
    old, new = tmp_path / "old.bmp", tmp_path / "new.bmp"
    zorv.save_bitmap(np.zeros((3, 5), np.uint8), old)
    before = old.read_bytes()
    done = subprocess.run([sys.executable, "-c", FAILED_WRITE, str(old), str(new)],
                          capture_output=True, text=True, check=True,
                          env=dict(os.environ, PYTHONPATH=os.pathsep.join(sys.path)))
    lines = done.stdout.splitlines()
    assert lines == ["EFBIG SaveBitmap did not write the file: File too large"] * 2
    assert old.read_bytes() == before
    assert sorted(p.name for p in tmp_path.iterdir()) == ["old.bmp"]
