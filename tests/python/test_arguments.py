"""Every wrong argument raises the documented exception with a message, before
the library sees it; a missing library is a clear ImportError."""

import os
import subprocess
import sys

import numpy as np
import pytest

import zorv

GOOD = np.full((6, 7), 200, dtype=np.uint8)
GOOD[2:4, 2:5] = 10


def _as_strided_huge(shape=(2**31, 1)):
    # Rows and columns without memory behind them (2^31 rows of one byte by default).
    return np.lib.stride_tricks.as_strided(np.zeros(1, np.uint8), shape, (0, 0))


CASES = [
    # (call, exception, words in the message)
    (lambda: zorv.measure(None), TypeError, "2-D uint8"),
    (lambda: zorv.measure("image.png"), TypeError, "2-D uint8"),
    (lambda: zorv.measure(b"\x00" * 16), TypeError, "2-D uint8"),
    (lambda: zorv.measure(7), TypeError, "2-D uint8"),
    (lambda: zorv.measure(object()), TypeError, "dtype"),
    (lambda: zorv.measure([[1, 2], [3, 4]]), TypeError, "dtype"),
    (lambda: zorv.measure([[1, 2], [3]]), TypeError, "array-like"),
    (lambda: zorv.measure(GOOD.astype(np.float64)), TypeError, "dtype uint8"),
    (lambda: zorv.measure(GOOD.astype(np.int8)), TypeError, "dtype uint8"),
    (lambda: zorv.measure(GOOD.astype(np.uint16)), TypeError, "dtype uint8"),
    (lambda: zorv.measure(GOOD > 9), TypeError, "dtype uint8"),
    (lambda: zorv.measure(GOOD.astype(object)), TypeError, "dtype uint8"),
    (lambda: zorv.measure(GOOD[0]), ValueError, "2-D"),
    (lambda: zorv.measure(GOOD[None]), ValueError, "2-D"),
    (lambda: zorv.measure(np.uint8(3)), TypeError, "2-D"),
    (lambda: zorv.measure(np.zeros((0, 5), np.uint8)), ValueError, "empty"),
    (lambda: zorv.measure(np.zeros((5, 0), np.uint8)), ValueError, "empty"),
    (lambda: zorv.measure(_as_strided_huge()), ValueError, "too large"),
    # The last width whose stride fits an int is 2^31 - 4.
    (lambda: zorv.measure(_as_strided_huge((1, 2**31 - 3))), ValueError, "too large"),
    (lambda: zorv.row_stride(2**31 - 3), ValueError, "no row stride"),
    (lambda: zorv.row_stride(2**32 + 8), ValueError, "no row stride"),
    (lambda: zorv.row_stride(0), ValueError, "no row stride"),
    (lambda: zorv.row_stride(-2**31), ValueError, "no row stride"),
    (lambda: zorv.row_stride(-2**32 + 8), ValueError, "no row stride"),
    (lambda: zorv.row_stride(8.0), TypeError, "width"),
    (lambda: zorv.row_stride(True), TypeError, "width"),
    (lambda: zorv.measure(GOOD, threshold=256), ValueError, "0..255"),
    (lambda: zorv.measure(GOOD, threshold=-1), ValueError, "0..255"),
    (lambda: zorv.measure(GOOD, threshold=1.5), TypeError, "threshold"),
    (lambda: zorv.measure(GOOD, threshold="9"), TypeError, "threshold"),
    (lambda: zorv.measure(GOOD, threshold=True), TypeError, "threshold"),
    (lambda: zorv.coverage(GOOD, threshold=300), ValueError, "0..255"),
    (lambda: zorv.centroid_offset(GOOD, threshold=-5), ValueError, "0..255"),
    (lambda: zorv.gray_statistics(GOOD, threshold=2**40), ValueError, "0..255"),
    (lambda: zorv.measure(GOOD, rows="upside-down"), ValueError, "bottom-up"),
    (lambda: zorv.ring_score(GOOD, rows=0), TypeError, "bottom-up"),
    (lambda: zorv.threshold(GOOD, rows=None), TypeError, "rows"),
    (lambda: zorv.save_bitmap(GOOD, None), TypeError, "path"),
    (lambda: zorv.save_bitmap(GOOD, 3.5), TypeError, "path"),
    (lambda: zorv.save_bitmap(GOOD, "a\0b.bmp"), ValueError, "path"),
    (lambda: zorv.save_bitmap(GOOD, ""), ValueError, "path"),
    (lambda: zorv.save_bitmap(GOOD, "/nonexistent-folder/x.bmp"), OSError, "did not write"),
    (lambda: zorv.save_bitmap(GOOD, "x.bmp", flip="yes"), TypeError, "flip"),
    (lambda: (os.mkfifo("fifo.bmp"), zorv.save_bitmap(GOOD, "fifo.bmp")), OSError, "regular file"),
    (lambda: (os.mkdir("folder.bmp"), zorv.save_bitmap(GOOD, "folder.bmp")), OSError, "did not write"),
    (lambda: zorv.save_bitmap(GOOD.astype(float), "x.bmp"), TypeError, "dtype"),
    (lambda: zorv.read_image("/nonexistent-folder/x.png"), FileNotFoundError, "No such file"),
    (lambda: zorv.read_image(os.path.dirname(__file__)), IsADirectoryError, "directory"),
    (lambda: zorv.read_image(__file__), zorv.ImageError, "unknown file format"),
    (lambda: (os.mkfifo("p.pgm"), zorv.read_image("p.pgm")), zorv.ImageError, "a FIFO"),
    (lambda: zorv.read_image(__file__, max_pixels=0), ValueError, "max_pixels"),
    (lambda: zorv.decode_image(b""), zorv.ImageError, "empty file"),
    (lambda: zorv.decode_image(b"P5 4 4 255 \x00"), zorv.ImageError, "truncated pixel data"),
    (lambda: zorv.decode_image(b"P5 4 4 0 " + b"\0" * 16), zorv.ImageError, "maxval"),
    (lambda: zorv.decode_image(b"P5 4 4 9 " + b"\x0a" * 16), zorv.ImageError, "above maxval"),
    (lambda: zorv.decode_image(b"P5 0 4 255 "), zorv.ImageError, "invalid size"),
    (lambda: zorv.decode_image(b"P5 90000 90000 255 "), zorv.ImageError, "above the limit"),
    (lambda: zorv.decode_image(b"P7 1 1 255 \0"), zorv.ImageError, "unknown file format"),
    (lambda: zorv.decode_image(b"\x89PNG\r\n\x1a\n" + b"\0" * 30), zorv.ImageError, "PNG"),
    (lambda: zorv.decode_image(b"BM" + b"\0" * 60), zorv.ImageError, "BMP"),
    (lambda: zorv.decode_image(b"II*\0" + b"\0" * 20), zorv.ImageError, "TIFF"),
    (lambda: zorv.measure_files("one.pgm"), TypeError, "list of paths"),
    (lambda: zorv.measure_files(["a.pgm"], jobs=0), ValueError, "jobs"),
    (lambda: zorv.measure_files(["a.pgm"], jobs="4"), TypeError, "jobs"),
    (lambda: zorv.measure_files(["a.pgm"], threshold=999), ValueError, "0..255"),
    (lambda: zorv.measure_files(["a.pgm"], rows="up"), ValueError, "bottom-up"),
]


@pytest.mark.parametrize("call, error, words", CASES, ids=[str(i) for i in range(len(CASES))])
def test_wrong_arguments_raise(call, error, words, tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    with pytest.raises(error) as caught:
        call()
    assert words in str(caught.value)
    assert not (tmp_path / "x.bmp").exists()


@pytest.mark.parametrize("variable,call", [
    ("ZORV_LIBRARY", "zorv.threshold(numpy.zeros((2, 2), numpy.uint8))"),
    ("ZORV_IO_LIBRARY", "zorv.measure_file('x.pgm')"),
])
def test_missing_library_is_an_import_error_naming_what_was_tried(tmp_path, variable, call):
    (tmp_path / "t.csv").write_text("file,width,status\r\na.pgm,3,ok\r\n")
    script = (
        "import numpy, zorv\n"
        "assert zorv.columns.read_csv('t.csv')[0]['width'] == 3\n"  # reading needs no library
        "try:\n"
        f"    {call}\n"
        "except ImportError as e:\n"
        "    assert isinstance(e, zorv.LibraryNotFoundError)\n"
        "    print(e)\n"
    )
    env = dict(os.environ, **{variable: str(tmp_path / "libmissing.so")})
    done = subprocess.run([sys.executable, "-c", script], env=env, capture_output=True, text=True,
                          cwd=tmp_path)
    assert done.returncode == 0, done.stderr
    assert variable in done.stdout and "libmissing.so" in done.stdout
