"""Samples of more than 8 bits made 8-bit by the tool's own rule.

The rule (v·255 + M/2) / M, rounded down, lives in the readers library; it
is not written again here. :func:`to_8_bits` hands the samples to the
readers library as a PGM of that maxval, in memory, and takes back the gray
picture the measures would see, so an array scaled here measures as the tool
measures the file it came from.
"""

from __future__ import annotations

import numpy as np

from .images import decode_image


def to_8_bits(array, maxval: int) -> np.ndarray:
    """The samples of ``array`` (integers 0..``maxval``, ``maxval`` 1..65535;
    65535 for full 16-bit data, 4095 for 12-bit, 1023 for 10-bit) as
    ``uint8`` of the same shape, scaled exactly as the tool scales a PGM of
    that maxval or a 16-bit PNG or TIFF.

    Raises TypeError for an array that does not hold integers and ValueError
    for a maxval or a sample out of range; the scaling runs in the readers
    library (LibraryNotFoundError without it).
    """
    if isinstance(maxval, bool) or not isinstance(maxval, (int, np.integer)):
        raise TypeError(f"maxval must be an int, not {type(maxval).__name__}")
    maxval = int(maxval)
    if not 1 <= maxval <= 65535:
        raise ValueError(f"maxval must be 1 to 65535, not {maxval}")
    samples = np.asarray(array)
    if samples.dtype == np.bool_ or not np.issubdtype(samples.dtype, np.integer):
        raise TypeError(f"array must hold integers, not {samples.dtype}")
    if samples.size == 0:
        return np.zeros(samples.shape, dtype=np.uint8)
    low, high = int(samples.min()), int(samples.max())
    if low < 0 or high > maxval:
        bad = low if low < 0 else high
        raise ValueError(f"sample {bad} outside 0..{maxval}")
    shape = samples.shape
    rows = samples.reshape(-1, shape[-1]) if samples.ndim > 1 else samples.reshape(1, -1)
    height, width = rows.shape
    pgm = b"P5\n%d %d\n%d\n" % (width, height, maxval) + rows.astype(
        ">u2" if maxval > 255 else np.uint8).tobytes()
    return decode_image(pgm, max_pixels=width * height).reshape(shape)
