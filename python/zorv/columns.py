"""The columns of ``zorv measure --format csv`` and their exact CSV bytes.

Reading a table (:func:`read_csv`) is pure Python and needs no C library;
writing one (:func:`write_csv`) takes its bytes from the readers library,
the code the tool writes them with.
"""

from __future__ import annotations

import csv
import dataclasses
import io
import os
from typing import IO, Iterable, Iterator, List, Optional, Union

#: Columns of one result row, in the tool's order.
COLUMNS = (
    "file",
    "width",
    "height",
    "threshold",
    "coverage",
    "offset_x",
    "offset_y",
    "mean",
    "variance",
    "ring_score",
    "status",
    "finger_position",
    "reason",
)

#: The ring figures ``zorv measure --details`` adds after ``status``, in order:
#: the low ring, trough and peak sums and the peak radius, the ring status
#: (scored, no_dip, no_peak), the ring samples of radii 1..45 that read 255
#: (of 16,200), 1 when the strongest low ring is 360 x 255, and the
#: power-of-two crop that ``Zorv4`` scores.
DETAIL_COLUMNS = (
    "low_max",
    "trough",
    "peak_sum",
    "peak_radius",
    "ring_status",
    "saturated_samples",
    "low_saturated",
    "crop_width",
    "crop_height",
)

#: Columns that hold an int, or None where the tool writes an empty cell.
INT_COLUMNS = tuple(c for c in COLUMNS if c not in ("file", "status", "reason")) + tuple(
    c for c in DETAIL_COLUMNS if c != "ring_status")

#: Values of the ``status`` column.
STATUS_OK = "ok"
STATUS_NO_DARK_PIXEL = "no_dark_pixel"
STATUS_ERROR = "error"


@dataclasses.dataclass(frozen=True)
class Measurement:
    """One image measured the way the ``zorv`` tool measures it.

    ``threshold`` is ``PreZorv``'s (or the one given), used for coverage,
    offset and statistics. ``offset_x``/``offset_y`` and ``mean``/``variance``
    are None when their export reported nothing (status ``no_dark_pixel``);
    every number is None for status ``error``. ``finger_position`` is the
    finger position code of an ANSI/NIST-ITL finger image, None for every
    other format. ``ring_score`` is exactly what
    ``Zorv4`` returned: -1 and -2 may be its rejections (no dip, no peak) or
    a score of that value; 0 means the size was rejected.
    """

    file: str = ""
    width: Optional[int] = None
    height: Optional[int] = None
    threshold: Optional[int] = None
    coverage: Optional[int] = None
    offset_x: Optional[int] = None
    offset_y: Optional[int] = None
    mean: Optional[int] = None
    variance: Optional[int] = None
    ring_score: Optional[int] = None
    status: str = STATUS_ERROR
    finger_position: Optional[int] = None
    reason: str = ""

    def as_dict(self) -> dict:
        """The row as {column: value}, in column order."""
        return {name: getattr(self, name) for name in COLUMNS}

    def cells(self) -> List[str]:
        """The row's cells as text: numbers in decimal, None as '' (for
        display; :func:`write_csv` gives the tool's bytes)."""
        return [_cell(getattr(self, name)) for name in COLUMNS]


def error_row(file: str, reason: str) -> Measurement:
    """The row of an input that could not be read."""
    return Measurement(file=file, status=STATUS_ERROR, reason=reason)


def printable(text: str, controls: bool = False) -> str:
    """Text as the tool writes it: bytes that are not UTF-8 (a file name's,
    held by Python as surrogate escapes) as \\xNN, with ``controls`` control
    characters too (formatted by the readers library, so this loads it)."""
    from . import _io

    return _io.printable(text, controls)


def _cell(value) -> str:
    if value is None:
        return ""
    return printable(value) if isinstance(value, str) else str(value)


def write_csv(rows: Iterable[Union[Measurement, dict]], out: IO[str]) -> None:
    """Writes a header and the rows with the same bytes as ``zorv measure
    --format csv`` (open ``out`` with ``newline=''``): the text is the
    readers library's, so this loads it."""
    out.write(to_csv_text(rows))


def to_csv_text(rows: Iterable[Union[Measurement, dict]]) -> str:
    """The CSV of ``zorv measure --format csv`` for the rows, as one string
    (formatted by the readers library)."""
    from . import _records

    return _records.csv_text(rows)


def parse_row(record: dict) -> dict:
    """Converts one CSV record (column -> text) to typed values: the int
    columns to int or None, everything else kept as text."""
    row = {}
    for name, text in record.items():
        if name in INT_COLUMNS:
            row[name] = int(text) if text not in (None, "") else None
        else:
            row[name] = text if text is not None else ""
    return row


def read_csv(source: Union[str, os.PathLike, IO[str]]) -> List[dict]:
    """Reads a CSV written by the tool or by this package into typed dicts
    (see :func:`parse_row`); the ``--details`` columns (:data:`DETAIL_COLUMNS`)
    are typed too, other columns beyond :data:`COLUMNS` kept as text."""
    if isinstance(source, (str, os.PathLike)):
        with open(source, newline="", encoding="utf-8") as f:
            return list(_records(f))
    return list(_records(source))


def _records(f: IO[str]) -> Iterator[dict]:
    for record in csv.DictReader(f):
        yield parse_row(record)
