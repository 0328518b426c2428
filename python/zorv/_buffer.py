"""Turns a caller's array into the library's pixel buffer.

The library reads ``height`` stored rows of RowStride bytes (the width rounded
up to 4), with row index 0 the last stored row. Building that buffer here, for
any numpy layout, is what keeps a caller's slice, view or Fortran array from
giving wrong numbers or reading outside its memory.
"""

from __future__ import annotations

import numbers

import numpy as np

from ._io import row_stride

BOTTOM_UP = "bottom-up"
TOP_DOWN = "top-down"
ROW_ORDERS = (BOTTOM_UP, TOP_DOWN)

_INT_MAX = 2**31 - 1


def as_image(image) -> np.ndarray:
    """Checks that ``image`` is a non-empty 2-D uint8 array (or converts to one
    without changing a value) and returns it as an ndarray view."""
    if isinstance(image, np.ndarray):
        arr = image
    else:
        if image is None or isinstance(image, (str, bytes, bytearray, numbers.Number)):
            raise TypeError(
                f"image must be a 2-D uint8 array, not {type(image).__name__}"
            )
        try:
            arr = np.asarray(image)
        except (TypeError, ValueError) as e:
            raise TypeError(f"image is not array-like: {e}") from None
    if arr.dtype != np.uint8:
        if np.issubdtype(arr.dtype, np.integer) and arr.dtype != np.int8:
            # Clipping would saturate 16-bit data: scale it as the tool does.
            hint = ("; samples of more than 8 bits: zorv.to_8_bits(a, maxval) scales them "
                    "as the tool does (maxval 65535 for 16-bit data)")
        else:
            hint = " (convert it to 0..255 first)"
        raise TypeError(f"image must have dtype uint8, not {arr.dtype}{hint}")
    if arr.ndim != 2:
        raise ValueError(
            f"image must be 2-D (rows, columns), not {arr.ndim}-D with shape {arr.shape}"
        )
    height, width = arr.shape
    if width == 0 or height == 0:
        raise ValueError(f"image is empty (shape {arr.shape})")
    if height > _INT_MAX:
        raise ValueError(f"image of shape {arr.shape} is too large for the library")
    return arr


def check_rows(rows: str) -> str:
    if not isinstance(rows, str):
        raise TypeError(f"rows must be 'bottom-up' or 'top-down', not {type(rows).__name__}")
    if rows not in ROW_ORDERS:
        raise ValueError(f"rows must be 'bottom-up' or 'top-down', not {rows!r}")
    return rows


def check_threshold(threshold) -> int:
    if isinstance(threshold, bool) or not isinstance(threshold, (numbers.Integral, np.integer)):
        raise TypeError(f"threshold must be an int 0..255, not {type(threshold).__name__}")
    value = int(threshold)
    if not 0 <= value <= 255:
        raise ValueError(f"threshold must be 0..255, not {value}")
    return value


class PixelBuffer:
    """A checked image stored as the library reads it; ``address`` stays valid
    while this object lives."""

    __slots__ = ("width", "height", "stride", "rows", "bytes", "address")

    def __init__(self, image, rows: str = BOTTOM_UP):
        arr = as_image(image)
        rows = check_rows(rows)
        height, width = arr.shape
        try:
            stride = row_stride(width)
        except ValueError:
            raise ValueError(f"image of shape {arr.shape} is too large for the library") from None
        data = np.zeros((height, stride), dtype=np.uint8)
        # Bottom-up: the picture's bottom row is stored first, so the
        # library's row index 0 (the last stored row) is the top row.
        data[:, :width] = arr[::-1] if rows == BOTTOM_UP else arr
        self.width = width
        self.height = height
        self.stride = stride
        self.rows = rows
        self.bytes = data
        self.address = data.ctypes.data
