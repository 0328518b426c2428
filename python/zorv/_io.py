"""The readers library (``zorv_io.h``) through ctypes: decoding files into
pictures, measuring them into the tool's records and formatting those as
the tool's CSV bytes. Every rule of reading a file lives in that library;
this module only moves bytes, records and text across the boundary.

Calls that read, decode or measure release the GIL (``ctypes.CDLL``); the
short ones that only copy or format keep it.
"""

from __future__ import annotations

import ctypes
import numbers
import os
import threading
from typing import List, Optional, Sequence, Tuple

import numpy as np

from ._library import load

OK = 0
E_REFUSED = -1
E_NO_MEMORY = -2
E_ARGUMENT = -3
E_SPACE = -4

STATUS_NAMES = ("ok", "no_dark_pixel", "error")
BOTTOM_UP, TOP_DOWN = 0, 1
FORMAT_CSV, FORMAT_JSON = 0, 1
DEFAULT_MAX_PIXELS = 100_000_000
PART_SIZE = 64
REASON_SIZE = 512
# What a C int parameter can be given without ctypes wrapping it.
_C_INT_MIN, _C_INT_MAX = -(2**31), 2**31 - 1


class Limits(ctypes.Structure):
    _fields_ = [
        ("max_pixels", ctypes.c_int64),
        ("max_file_bytes", ctypes.c_uint64),
        ("reserve", ctypes.c_void_p),
        ("release", ctypes.c_void_p),
        ("context", ctypes.c_void_p),
    ]


class Options(ctypes.Structure):
    _fields_ = [("order", ctypes.c_int), ("threshold", ctypes.c_int), ("details", ctypes.c_int)]


_INT_FIELDS = (
    "status", "has_size", "width", "height", "measured", "threshold", "coverage",
    "has_offset", "offset_x", "offset_y", "has_stats", "mean", "variance", "ring_score",
    "has_details", "low_max", "low_radius", "trough", "trough_radius", "peak_sum",
    "peak_radius", "inner_radius", "outer_radius", "ring_status", "saturated_samples",
    "low_saturated", "crop_width", "crop_height",
)


class Record(ctypes.Structure):
    _fields_ = (
        [(name, ctypes.c_int) for name in _INT_FIELDS]
        + [
            ("details_reserved", ctypes.c_int * 4),
            ("finger_position", ctypes.c_int),
            ("part", ctypes.c_char * PART_SIZE),
            ("reason", ctypes.c_char * REASON_SIZE),
        ]
    )


RECORD_SIZE = ctypes.sizeof(Record)
#: The record as a numpy structured type, for reading many at once.
RECORD_DTYPE = np.dtype({
    "names": [name for name, _ in Record._fields_],
    "formats": ["<i4" if kind is ctypes.c_int else ("<i4", (4,)) if name == "details_reserved"
                else f"S{ctypes.sizeof(kind)}" for name, kind in Record._fields_],
    "offsets": [getattr(Record, name).offset for name, _ in Record._fields_],
    "itemsize": RECORD_SIZE,
})

_c = ctypes
_vp, _sz, _int = _c.c_void_p, _c.c_size_t, _c.c_int
_P = _c.POINTER
class Kept(ctypes.Structure):
    """zorv_io_kept: one input's rows in an earlier results file."""
    _fields_ = [("begin", ctypes.c_uint64), ("end", ctypes.c_uint64),
                ("rows", ctypes.c_uint64), ("errors", ctypes.c_uint64)]


_DECLARATIONS = {
    "zorv_io_limits_init": (None, [_P(Limits)]),
    "zorv_io_max_file_bytes": (_c.c_uint64, [_c.c_int64]),
    "zorv_io_row_stride": (_int, [_int]),
    "zorv_io_options_init": (None, [_P(Options)]),
    "zorv_io_decode": (_int, [_vp, _sz, _P(Limits), _P(_vp)]),
    "zorv_io_decode_path": (_int, [_c.c_char_p, _P(Limits), _P(_vp)]),
    "zorv_io_file_free": (None, [_vp]),
    "zorv_io_file_reason": (_c.c_char_p, [_vp]),
    "zorv_io_picture_count": (_sz, [_vp]),
    "zorv_io_picture_info": (_int, [_vp, _sz, _P(_int), _P(_int), _P(_c.c_char_p), _P(_int),
                                    _P(_c.c_char_p)]),
    "zorv_io_picture_pixels": (_int, [_vp, _sz, _int, _vp, _sz]),
    "zorv_io_measure_buffer": (_int, [_vp, _int, _int, _P(Options), _vp]),
    "zorv_io_measure_bytes": (_int, [_vp, _sz, _P(Limits), _P(Options), _vp, _sz, _P(_sz)]),
    "zorv_io_measure_path": (_int, [_c.c_char_p, _P(Limits), _P(Options), _vp, _sz, _P(_sz)]),
    "zorv_io_format_record": (_c.c_long, [_vp, _c.c_char_p, _int, _int, _c.c_char_p, _sz]),
    "zorv_io_csv_header": (_c.c_long, [_int, _c.c_char_p, _sz]),
    "zorv_io_printable": (_c.c_long, [_c.c_char_p, _sz, _int, _c.c_char_p, _sz]),
    "zorv_io_progress_text": (_c.c_long, [_c.c_uint64, _c.c_uint64, _c.c_uint64, _c.c_char_p, _sz]),
    "zorv_io_resume_rows": (_int, [_c.c_char_p, _sz, _int, _int, _c.c_char_p, _sz, _vp, _P(_sz)]),
    "zorv_io_path_other_records": (_sz, [_c.c_char_p, _P(Limits)]),
    "zorv_io_other_records": (_sz, [_vp, _sz]),
    "zorv_io_list_inputs": (_int, [_c.c_char_p, _sz, _int, _P(_vp)]),
    "zorv_io_inputs_free": (None, [_vp]),
    "zorv_io_input_count": (_sz, [_vp]),
    "zorv_io_input_info": (_int, [_vp, _sz, _P(_c.c_char_p), _P(_c.c_char_p)]),
    "zorv_io_skip_count": (_sz, [_vp]),
    "zorv_io_skip_info": (_int, [_vp, _sz, _P(_c.c_char_p), _P(_sz)]),
    "zorv_io_formats": (_c.c_char_p, []),
    "zorv_io_extensions": (_c.c_char_p, []),
    "zorv_io_version": (_c.c_char_p, []),
}


def _declare(lib) -> None:
    for name, (restype, argtypes) in _DECLARATIONS.items():
        function = getattr(lib, name)
        function.restype = restype
        function.argtypes = argtypes


def libraries():
    """(the library through calls that release the GIL, through calls that keep it)."""
    return load("zorv_io", _declare)


def library():
    return load("zorv_io", _declare)[0]


def limits(max_pixels: int = DEFAULT_MAX_PIXELS) -> Limits:
    if isinstance(max_pixels, bool) or not isinstance(max_pixels, int) or max_pixels < 1:
        raise ValueError(f"max_pixels must be a positive int, not {max_pixels!r}")
    out = Limits()
    libraries()[1].zorv_io_limits_init(ctypes.byref(out))
    out.max_pixels = max_pixels
    return out


def row_stride(width: int) -> int:
    """Bytes of one stored row of ``width`` pixels, by the library's rule
    (``zorv_io_row_stride``): the width rounded up to a multiple of 4.
    TypeError for a width that is not an int; ValueError for one below 1 or
    whose stride does not fit a C int."""
    value = width
    if type(value) is not int:  # the common case skips the slower checks
        if isinstance(value, bool) or not isinstance(value, (numbers.Integral, np.integer)):
            raise TypeError(f"width must be an int, not {type(value).__name__}")
        value = int(value)
    stride = (libraries()[1].zorv_io_row_stride(value)
              if _C_INT_MIN <= value <= _C_INT_MAX else E_ARGUMENT)
    if stride < 0:
        raise ValueError(f"width {value} has no row stride: it must be positive and its "
                         "stride fit a C int")
    return stride


def options(threshold: Optional[int], rows_top_down: bool, details: bool = False) -> Options:
    out = Options()
    libraries()[1].zorv_io_options_init(ctypes.byref(out))
    out.order = TOP_DOWN if rows_top_down else BOTTOM_UP
    out.threshold = -1 if threshold is None else threshold
    out.details = 1 if details else 0
    return out


def encode_path(path) -> bytes:
    """A path as the library takes it: the file system's bytes."""
    name = os.fsencode(path)
    if b"\0" in name:
        raise ValueError(f"invalid path {path!r}")
    return name


def text(raw: bytes) -> str:
    """Bytes from the library (UTF-8; a name's other bytes kept as surrogate
    escapes, as Python holds file names)."""
    return raw.decode("utf-8", "surrogateescape")


def extensions() -> Tuple[str, ...]:
    """The file name endings a folder is walked for, lower case."""
    return tuple(text(libraries()[1].zorv_io_extensions()).split(","))


def formats() -> Tuple[str, ...]:
    return tuple(text(libraries()[1].zorv_io_formats()).split(","))


def version() -> str:
    return text(libraries()[1].zorv_io_version())


# --- listing inputs --------------------------------------------------------

WALK_RECURSIVE, WALK_FOLLOW_LINKS = 1, 2


def list_inputs(paths: Sequence, recursive: bool = False, follow_links: bool = False):
    """The library's input list (zorv_io_list_inputs) of ``paths``: the
    (path, reason) of each input in order, reason '' for a file to read, and
    the (reason, files) a folder walk left out, in the library's order. The
    walk runs outside the GIL."""
    joined = b"".join(encode_path(p) + b"\0" for p in paths)
    flags = (WALK_RECURSIVE if recursive else 0) | (WALK_FOLLOW_LINKS if follow_links else 0)
    handle = ctypes.c_void_p()
    lib, held = libraries()
    _check(lib.zorv_io_list_inputs(joined, len(paths), flags, ctypes.byref(handle)))
    try:
        path, reason = ctypes.c_char_p(), ctypes.c_char_p()
        items = []
        for i in range(held.zorv_io_input_count(handle)):
            _check(held.zorv_io_input_info(handle, i, ctypes.byref(path), ctypes.byref(reason)))
            items.append((text(path.value or b""), text(reason.value or b"")))
        files = ctypes.c_size_t()
        skipped = []
        for i in range(held.zorv_io_skip_count(handle)):
            _check(held.zorv_io_skip_info(handle, i, ctypes.byref(reason), ctypes.byref(files)))
            skipped.append((text(reason.value or b""), files.value))
        return items, skipped
    finally:
        held.zorv_io_inputs_free(handle)


def other_records(data) -> int:
    """Transaction records of other types in a file's bytes, as the tool
    counts them (0 for other files)."""
    array, size = _bytes_argument(data)
    return libraries()[1].zorv_io_other_records(array, size)


def path_other_records(name: bytes, lim: Limits) -> int:
    """The same for the file ``name``, read by the library (0 when it cannot
    be read)."""
    return libraries()[0].zorv_io_path_other_records(name, lim)


# --- measuring -----------------------------------------------------------

# Records a call can take before it has to be repeated with room for all:
# a transaction of a ten-print card and its flats fits.
CAPACITY = 32

_scratch = threading.local()


def _buffer():
    buf = getattr(_scratch, "records", None)
    if buf is None:
        buf = _scratch.records = (Record * CAPACITY)()
        _scratch.count = ctypes.c_size_t()
    return buf, _scratch.count


def measure_path_raw(name: bytes, lim: Limits, opt: Options) -> bytes:
    """The records of the file ``name`` as raw bytes (RECORD_SIZE each): one
    call that reads, decodes and measures outside the GIL."""
    buf, count = _buffer()
    lib = libraries()[0]
    status = lib.zorv_io_measure_path(name, lim, opt, buf, CAPACITY, ctypes.byref(count))
    if status == E_SPACE:
        more = (Record * count.value)()
        status = lib.zorv_io_measure_path(name, lim, opt, more, count.value, ctypes.byref(count))
        buf = more
    _check(status)
    return ctypes.string_at(buf, count.value * RECORD_SIZE)


def measure_bytes_raw(data, lim: Limits, opt: Options) -> bytes:
    """As :func:`measure_path_raw` for a file's bytes in memory."""
    array, size = _bytes_argument(data)
    buf, count = _buffer()
    lib = libraries()[0]
    status = lib.zorv_io_measure_bytes(array, size, lim, opt, buf, CAPACITY,
                                       ctypes.byref(count))
    if status == E_SPACE:
        more = (Record * count.value)()
        status = lib.zorv_io_measure_bytes(array, size, lim, opt, more, count.value,
                                           ctypes.byref(count))
        buf = more
    _check(status)
    return ctypes.string_at(buf, count.value * RECORD_SIZE)


def _bytes_argument(data):
    """A pointer argument to a file's bytes, without a copy where possible."""
    if isinstance(data, bytes):
        return data, len(data)
    if isinstance(data, str):
        raise TypeError("data must be bytes, not str")
    view = memoryview(data)
    if view.readonly or not view.c_contiguous:
        whole = view.tobytes()
        return whole, len(whole)
    view = view.cast("B")
    return (ctypes.c_ubyte * len(view)).from_buffer(view), len(view)


def measure_buffer(address: int, width: int, height: int, opt: Options) -> Record:
    record = Record()
    _check(libraries()[0].zorv_io_measure_buffer(address, width, height, opt,
                                                 ctypes.byref(record)))
    return record


def _check(status: int) -> None:
    if status == E_NO_MEMORY:
        raise MemoryError("out of memory")
    if status < 0:
        raise RuntimeError(f"zorv_io failed with status {status}")


def records_of(raw: bytes) -> np.ndarray:
    """Raw records as a structured array (a view of ``raw``)."""
    return np.frombuffer(raw, dtype=RECORD_DTYPE)


# --- formatting ------------------------------------------------------------

_LINE = 4096


def csv_header(details: bool = False) -> str:
    held = libraries()[1]
    out = ctypes.create_string_buffer(_LINE)
    n = held.zorv_io_csv_header(1 if details else 0, out, _LINE)
    _check(n)
    return text(out.raw[:n]) + "\r\n"


def resume_rows(data: bytes, names: Sequence[str], fmt: int = FORMAT_CSV, details: bool = False):
    """What an earlier results file ``data`` holds of a run's inputs
    ``names``, by the library's rule (zorv_io_resume_rows): for each input its
    kept rows as (begin, end, rows, errors), begin == end to measure it again,
    and the length to cut the file to before appending the rest (None: write
    it anew). ValueError when its columns are not those of these options."""
    kept = (Kept * max(1, len(names)))()
    append = ctypes.c_size_t(0)
    joined = b"".join(encode_path(n) + b"\0" for n in names)
    status = library().zorv_io_resume_rows(data, len(data), fmt, 1 if details else 0, joined,
                                           len(names), ctypes.addressof(kept), ctypes.byref(append))
    if status == E_REFUSED:
        raise ValueError("its columns are not those of these options")
    _check(status)
    rows = [(k.begin, k.end, k.rows, k.errors) for k in kept[: len(names)]]
    return rows, None if append.value == ctypes.c_size_t(-1).value else append.value


def printable(value: str, controls: bool = False) -> str:
    """A name or reason as the tool writes it: bytes that are not UTF-8 (a
    file name's, held by Python as surrogate escapes) as \\xNN, and with
    ``controls`` control characters too (for messages and tables)."""
    held = libraries()[1]
    raw = value.encode("utf-8", "surrogateescape")
    out = ctypes.create_string_buffer(4 * len(raw) + 1)
    n = held.zorv_io_printable(raw, len(raw), 1 if controls else 0, out, len(out))
    _check(n)
    return out.raw[:n].decode("utf-8")


def progress_text(done: int, total: int, seconds: float) -> str:
    """The tool's progress line after ``done`` of ``total`` images."""
    out = ctypes.create_string_buffer(256)
    n = libraries()[1].zorv_io_progress_text(done, total, int(seconds * 1000), out, len(out))
    _check(n)
    return out.raw[:n].decode("utf-8")


def format_lines(raw: bytes, name: bytes, fmt: int = FORMAT_CSV, details: bool = False) -> bytes:
    """The tool's lines (CRLF after a CSV row, LF after a JSON object) for
    raw records of the file ``name``."""
    held = libraries()[1]
    out = _line_buffer()
    end = b"\r\n" if fmt == FORMAT_CSV else b"\n"
    lines = []
    blob = ctypes.create_string_buffer(raw, len(raw)) if raw else None
    for i in range(len(raw) // RECORD_SIZE):
        address = ctypes.addressof(blob) + i * RECORD_SIZE
        n = held.zorv_io_format_record(address, name, fmt, 1 if details else 0, out, len(out))
        if n >= len(out):
            out = _line_buffer(n + 1)
            n = held.zorv_io_format_record(address, name, fmt, 1 if details else 0, out, len(out))
        _check(n)
        lines.append(out.raw[:n] + end)
    return b"".join(lines)


def _line_buffer(size: int = _LINE):
    buf = getattr(_scratch, "line", None)
    if buf is None or len(buf) < size:
        buf = _scratch.line = ctypes.create_string_buffer(max(size, _LINE))
    return buf


# --- decoding --------------------------------------------------------------


class DecodedFile:
    """A decoded file held by the library; ``close`` (or ``with``) frees it."""

    def __init__(self, handle: int, status: int):
        self.handle = handle
        self.status = status

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self) -> None:
        if self.handle:
            libraries()[1].zorv_io_file_free(self.handle)
            self.handle = None

    def __del__(self):
        try:
            self.close()
        except Exception:  # noqa: BLE001 - at interpreter exit
            pass

    @property
    def reason(self) -> str:
        return text(libraries()[1].zorv_io_file_reason(self.handle))

    def pictures(self) -> List[Tuple[str, int, int, int, str]]:
        """(part, width, height, finger position, reason) of each picture."""
        held = libraries()[1]
        out = []
        w, h, fp = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
        part, reason = ctypes.c_char_p(), ctypes.c_char_p()
        for i in range(held.zorv_io_picture_count(self.handle)):
            _check(held.zorv_io_picture_info(self.handle, i, ctypes.byref(w), ctypes.byref(h),
                                             ctypes.byref(part), ctypes.byref(fp),
                                             ctypes.byref(reason)))
            out.append((text(part.value or b""), w.value, h.value, fp.value,
                        text(reason.value or b"")))
        return out

    def pixels(self, index: int, width: int, height: int) -> np.ndarray:
        """Picture ``index`` as a 2-D uint8 array, row 0 the top row."""
        stride = row_stride(width)
        data = np.empty((height, stride), dtype=np.uint8)
        _check(libraries()[0].zorv_io_picture_pixels(self.handle, index, TOP_DOWN,
                                                     data.ctypes.data, data.nbytes))
        return data if stride == width else np.ascontiguousarray(data[:, :width])


def decode(data, lim: Limits) -> DecodedFile:
    array, size = _bytes_argument(data)
    handle = ctypes.c_void_p()
    status = libraries()[0].zorv_io_decode(array, size, lim, ctypes.byref(handle))
    if not handle.value:
        _check(status if status < 0 else E_ARGUMENT)
    return DecodedFile(handle.value, status)


def decode_path(name: bytes, lim: Limits) -> DecodedFile:
    handle = ctypes.c_void_p()
    status = libraries()[0].zorv_io_decode_path(name, lim, ctypes.byref(handle))
    if not handle.value:
        _check(status if status < 0 else E_ARGUMENT)
    return DecodedFile(handle.value, status)
