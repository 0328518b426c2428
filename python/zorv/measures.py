"""The six exports for numpy images.

Every function takes ``image``, a 2-D uint8 array in picture order (row 0 is
the top row) of any strides, and ``rows``: ``"bottom-up"`` (default) stores
the picture bottom row first, as a BMP does and as ``zorv measure`` does, so a
positive vertical offset means "below the centre"; ``"top-down"`` stores the
top row first, as ``zorv measure --rows top-down``. Wrong arguments raise
TypeError or ValueError before the library is called.
"""

from __future__ import annotations

import ctypes
import errno
import os
import stat
from typing import Optional, Tuple

from . import _io, _records
from ._buffer import BOTTOM_UP, TOP_DOWN, PixelBuffer, check_threshold
from ._library import load_library, short_calls
from .columns import Measurement


def _buffer(image, rows: str) -> PixelBuffer:
    return image if isinstance(image, PixelBuffer) else PixelBuffer(image, rows)


def _threshold_for(buf: PixelBuffer, threshold) -> int:
    if threshold is None:
        return load_library().PreZorv(buf.address, buf.width, buf.height)
    return check_threshold(threshold)


def threshold(image, rows: str = BOTTOM_UP) -> int:
    """Otsu threshold (``PreZorv``): the gray level 1..255 separating the dark
    finger from the background; 0 when the image has fewer than two gray
    values. Pixels at or below it count as dark."""
    buf = _buffer(image, rows)
    return load_library().PreZorv(buf.address, buf.width, buf.height)


def coverage(image, threshold: Optional[int] = None, rows: str = BOTTOM_UP) -> int:
    """Covered percentage (``Zorv1``), 0..100 rounded down: the pixels of every
    row from its first to its last dark pixel, over all pixels. 0 also when no
    pixel is dark. ``threshold`` defaults to :func:`threshold`'s."""
    buf = _buffer(image, rows)
    t = _threshold_for(buf, threshold)
    return short_calls(buf.width * buf.height).Zorv1(buf.address, buf.width, buf.height, t)


def _pair(export: str, image, threshold, rows) -> Optional[Tuple[int, int]]:
    buf = _buffer(image, rows)
    t = _threshold_for(buf, threshold)
    a, b = ctypes.c_int(), ctypes.c_int()
    call = getattr(short_calls(buf.width * buf.height), export)
    if call(buf.address, ctypes.byref(a), ctypes.byref(b), buf.width, buf.height, t) != 1:
        return None
    return a.value, b.value


def centroid_offset(
    image, threshold: Optional[int] = None, rows: str = BOTTOM_UP
) -> Optional[Tuple[int, int]]:
    """Offset (x, y) of the span pixels' centroid from (width/2, height/2)
    (``Zorv2``), divisions rounded down; y counts row indices, so with
    bottom-up rows a positive y is below the centre. None when no pixel is
    dark (the export reported nothing)."""
    return _pair("Zorv2", image, threshold, rows)


def gray_statistics(
    image, threshold: Optional[int] = None, rows: str = BOTTOM_UP
) -> Optional[Tuple[int, int]]:
    """Gray (mean, variance) of the span pixels (``Zorv3``), both rounded down,
    the variance taken about the rounded mean (0..16,256). None when no pixel
    is dark (the export reported nothing)."""
    return _pair("Zorv3", image, threshold, rows)


def ring_score(image, rows: str = BOTTOM_UP) -> int:
    """Ring-energy score of the centred magnitude spectrum (``Zorv4``), as the
    export returns it: -1 when the middle band shows no dip, -2 when the outer
    peak is too weak, else the score (-183,600..183,600, which may itself be
    -1 or -2); 0 when no memory could be obtained. The image is cropped to the
    largest power-of-two width and height: the first columns of the last
    stored rows (with bottom-up rows, the top-left corner)."""
    buf = _buffer(image, rows)
    return load_library().Zorv4(buf.address, buf.width, buf.height)


def measure(image, threshold: Optional[int] = None, rows: str = BOTTOM_UP) -> Measurement:
    """All measures of one image, as one row of ``zorv measure --format csv``
    (``file`` is ''), in one call of the readers library that releases the
    GIL. ``threshold`` (0..255) replaces ``PreZorv``'s value for coverage,
    offset and statistics, as ``--threshold``. Status is ``ok``, or
    ``no_dark_pixel`` when no pixel is at or below the threshold (offset,
    mean and variance are then None)."""
    buf = _buffer(image, rows)
    if threshold is not None:
        threshold = check_threshold(threshold)
    opt = _io.options(threshold, buf.rows == TOP_DOWN)
    return _records.one(_io.measure_buffer(buf.address, buf.width, buf.height, opt))


def save_bitmap(image, path, flip: bool = False) -> None:
    """Writes the image as an uncompressed 8-bit grayscale BMP (``SaveBitmap``)
    of 1,078 + RowStride·height bytes. The rows are stored bottom-up, so with
    ``flip`` False the file shows the picture upright; ``flip`` True writes
    it upside down. Raises OSError when the file was not written (it cannot
    be opened, another writer holds it locked, or it would reach 4 GiB)."""
    if not isinstance(flip, (bool, int)):
        raise TypeError(f"flip must be a bool, not {type(flip).__name__}")
    try:
        name = os.fsencode(path)
    except TypeError:
        raise TypeError(f"path must be a str, bytes or os.PathLike, not {type(path).__name__}") from None
    if b"\0" in name or not name:
        raise ValueError(f"invalid path {path!r}")
    buf = _buffer(image, BOTTOM_UP)
    size = 1078 + buf.stride * buf.height
    if size >= 2**32:
        raise ValueError(f"a BMP of {size} bytes would exceed the 4 GiB limit")
    load_library().SaveBitmap(buf.address, name, 1 if flip else 0, buf.width, buf.height)
    # The export always returns 0 and writes nothing on failure: read back.
    expected = (buf.bytes[::-1] if flip else buf.bytes).tobytes()
    try:
        # Never opened unless a regular file: reading a FIFO would block.
        if not stat.S_ISREG(os.stat(name).st_mode):
            raise OSError(errno.EINVAL, "not a regular file")
        with open(name, "rb") as f:
            f.seek(1078)
            written = f.read()
            good = f.tell() == size and written == expected
    except OSError as e:
        raise OSError(e.errno, f"SaveBitmap did not write the file: {e.strerror}", path) from None
    if not good:
        raise OSError(f"SaveBitmap did not write {os.fsdecode(name)!r} (locked by another writer?)")
