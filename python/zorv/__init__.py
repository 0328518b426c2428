"""Zorv: exact quality measures for 8-bit grayscale fingerprint images.

A pure-Python layer over the C library (``libzorv.so.3``, ``Zorv.dll``)
through ctypes. Images are 2-D ``uint8`` numpy arrays in picture order (row 0
is the top row) of any strides; each call builds the library's buffer itself
(rows padded to RowStride, stored bottom-up by default so the results equal
``zorv measure``'s; ``rows="top-down"`` as ``--rows top-down``).

    >>> import zorv
    >>> image = zorv.read_image("print.png")
    >>> m = zorv.measure(image)
    >>> m.threshold, m.coverage, m.ring_score, m.status

Functions: :func:`threshold`, :func:`coverage`, :func:`centroid_offset`,
:func:`gray_statistics`, :func:`ring_score`, :func:`measure`,
:func:`save_bitmap`, :func:`read_image`, :func:`read_images`, :func:`measure_file`,
:func:`measure_files`, :func:`to_8_bits` (samples of more than 8 bits scaled
as the tool scales them); :mod:`zorv.dask` measures files on a Dask cluster.

Files are read through the readers library ``zorv_io``, the code of the
``zorv`` tool: :func:`measure_file`, :func:`measure_files` and
:func:`measure_bytes` read, decode and measure each file in one call that
releases the GIL, and give the tool's rows; :func:`write_csv` writes the
tool's bytes.

Loading: importing ``zorv`` never loads a C library; the first call that
needs one does, trying in order ``$ZORV_LIBRARY`` / ``$ZORV_IO_LIBRARY`` (a
path; when set, only it), the library installed beside the package by
``cmake --install``, the build tree's (for the package a build stages in
``build/<preset>/python``), then ``ctypes.util.find_library``. When none
loads, that call raises :class:`LibraryNotFoundError` (an ImportError)
listing what was tried; :func:`load_library` loads ``zorv`` up front.

Every function may run on many threads at once, and the calls that take
time (reading and measuring files, PreZorv, Zorv4, SaveBitmap, and
Zorv1..Zorv3 on images of a million pixels or more) release the GIL, so
threads measure in parallel.
"""

try:
    import numpy as _numpy  # noqa: F401  (every picture is a numpy array)
except ImportError as _error:
    from ._requirements import missing as _missing

    raise _missing("numpy", "python3-numpy") from _error

from ._buffer import BOTTOM_UP, TOP_DOWN, row_stride
from ._library import LibraryNotFoundError, load_library
from .batch import expand_inputs, image_extensions, measure_bytes, measure_file, measure_files
from .columns import (
    COLUMNS,
    INT_COLUMNS,
    STATUS_ERROR,
    STATUS_NO_DARK_PIXEL,
    STATUS_OK,
    Measurement,
    read_csv,
    write_csv,
)
from .images import (
    DEFAULT_MAX_PIXELS,
    ImageError,
    decode_image,
    decode_images,
    read_image,
    read_images,
)
from ._tool import ToolNotFoundError, find_tool
from .samples import to_8_bits
from .measures import (
    centroid_offset,
    coverage,
    gray_statistics,
    measure,
    ring_score,
    save_bitmap,
    threshold,
)

try:
    from ._build import VERSION as __version__  # written by CMake
except ImportError:  # the source tree on PYTHONPATH, not a built or installed package
    from ._source_version import source_tree_version as _source_tree_version

    __version__ = _source_tree_version()


def __getattr__(name):
    # The extension list is the readers library's, loaded on first use.
    if name == "IMAGE_EXTENSIONS":
        return image_extensions()
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


__all__ = [
    "BOTTOM_UP",
    "COLUMNS",
    "DEFAULT_MAX_PIXELS",
    "IMAGE_EXTENSIONS",
    "INT_COLUMNS",
    "ImageError",
    "LibraryNotFoundError",
    "Measurement",
    "STATUS_ERROR",
    "STATUS_NO_DARK_PIXEL",
    "STATUS_OK",
    "TOP_DOWN",
    "ToolNotFoundError",
    "centroid_offset",
    "coverage",
    "decode_image",
    "decode_images",
    "expand_inputs",
    "find_tool",
    "gray_statistics",
    "image_extensions",
    "load_library",
    "measure",
    "measure_bytes",
    "measure_file",
    "measure_files",
    "read_csv",
    "read_image",
    "read_images",
    "ring_score",
    "row_stride",
    "save_bitmap",
    "threshold",
    "to_8_bits",
    "write_csv",
]
