"""Reading image files into the gray pixels the ``zorv`` tool measures.

Every file goes through the readers library (``zorv_io``), the tool's own
code: the format is decided by content, and its rules (the scaling of deep
samples, luma, alpha over white, the limits, what is refused and why) are
that library's, not this package's.
"""

from __future__ import annotations

import errno
import os
import stat
from typing import Iterator, List, Tuple

import numpy as np

from . import _io

#: Images with more pixels are refused before their pixels are decoded.
DEFAULT_MAX_PIXELS = _io.DEFAULT_MAX_PIXELS


class ImageError(ValueError):
    """A file that could not be decoded; the message is the reason. ``part``
    names the picture of a multi-picture file that failed ('' for the
    first)."""

    def __init__(self, reason: str, part: str = ""):
        super().__init__(reason)
        self.part = part


def _pictures(decoded: _io.DecodedFile) -> Iterator[Tuple[str, np.ndarray]]:
    if decoded.status == _io.E_REFUSED:
        raise ImageError(decoded.reason)
    for index, (part, width, height, _, reason) in enumerate(decoded.pictures()):
        if reason:
            raise ImageError(reason, part)
        yield part, decoded.pixels(index, width, height)


def decode_images(data, max_pixels: int = DEFAULT_MAX_PIXELS) -> Iterator[Tuple[str, np.ndarray]]:
    """Every picture of a file's bytes as (part, 2-D uint8 array, row 0 the
    top row): part is '' for the first or only picture, '[2]', '[3]', ... for
    the further pages of a multi-page TIFF and '#IDC' ('#IDC@N') for the
    finger images of a transaction, as the tool names its rows. Raises
    :class:`ImageError` at the first picture that could not be decoded
    (after yielding those before); its ``part`` names that picture."""
    with _io.decode(data, _io.limits(max_pixels)) as decoded:
        yield from _pictures(decoded)


def decode_image(data, max_pixels: int = DEFAULT_MAX_PIXELS) -> np.ndarray:
    """The first picture of a file's bytes as a 2-D uint8 array, row 0 the
    top row. Raises :class:`ImageError` with the reason when it cannot."""
    for _, picture in decode_images(data, max_pixels):
        return picture
    raise ImageError("no picture")  # every format gives one or fails


def _decode_path(path, max_pixels: int) -> _io.DecodedFile:
    lim = _io.limits(max_pixels)
    name = _io.encode_path(path)
    # What cannot be opened at all is an OSError, as for open().
    info = os.stat(name)
    if stat.S_ISDIR(info.st_mode):
        raise IsADirectoryError(errno.EISDIR, os.strerror(errno.EISDIR), os.fsdecode(name))
    return _io.decode_path(name, lim)


def read_images(path, max_pixels: int = DEFAULT_MAX_PIXELS) -> List[Tuple[str, np.ndarray]]:
    """Every picture of a file as (part, array), see :func:`decode_images`."""
    with _decode_path(path, max_pixels) as decoded:
        return list(_pictures(decoded))


def read_image(path, max_pixels: int = DEFAULT_MAX_PIXELS) -> np.ndarray:
    """Reads the first picture of a PGM/PPM, BMP, PNG, TIFF, WSQ, JPEG,
    JPEG 2000 file or ANSI/NIST-ITL transaction (recognised by content) into
    a 2-D uint8 array in picture order (row 0 the top row) with the pixels
    the ``zorv`` tool measures. Raises OSError when the file does not exist
    or is a folder and :class:`ImageError` (a ValueError) with the tool's
    reason when it cannot be read or decoded."""
    with _decode_path(path, max_pixels) as decoded:
        for _, picture in _pictures(decoded):
            return picture
    raise ImageError("no picture")
