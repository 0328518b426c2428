"""Reads a results CSV of `zorv measure` or `python3 -m zorv.dask` into columns.

The file may hold millions of rows, so numbers go into packed int64 arrays
(one per column) and only the file names stay as Python strings; whole rows
are kept only while the file is small enough for the page's full table.
Columns are found by header name; columns this module does not know are kept
as text for the full table and otherwise ignored.
"""

import array
import collections
import csv

import numpy as np

# Stands for an empty cell in the int64 arrays; no measure comes near it.
MISSING = -(2**63)

NUMBER_COLUMNS = (
    "width", "height", "threshold", "coverage", "offset_x", "offset_y", "mean",
    "variance", "ring_score", "low_max", "trough", "peak_sum", "peak_radius",
    "saturated_samples", "low_saturated", "crop_width", "crop_height",
)
# Every CSV of the tool has these, with or without --details.
REQUIRED_COLUMNS = (
    "file", "width", "height", "threshold", "coverage", "offset_x", "offset_y",
    "mean", "variance", "ring_score", "status", "reason",
)

# Kept for every row as codes: the worst prints' tables show them.
TEXT_COLUMNS = ("reason", "finger_position")

STATUS_OK, STATUS_NO_DARK, STATUS_ERROR, STATUS_OTHER = 0, 1, 2, 3
STATUS_CODES = {"ok": STATUS_OK, "no_dark_pixel": STATUS_NO_DARK, "error": STATUS_ERROR}
RING_SCORED, RING_NO_DIP, RING_NO_PEAK, RING_NONE = 0, 1, 2, 3
RING_CODES = {"scored": RING_SCORED, "no_dip": RING_NO_DIP, "no_peak": RING_NO_PEAK}

# Files named as examples for each distinct reason.
REASON_EXAMPLES = 3


class ResultsError(Exception):
    """The CSV cannot be read as results; the message says where and why."""


def display_text(text):
    """The text as it can be shown: bytes that were not UTF-8 become U+FFFD."""
    return text.encode("utf-8", "surrogateescape").decode("utf-8", "replace")


class ReasonGroup:
    __slots__ = ("count", "examples")

    def __init__(self):
        self.count = 0
        self.examples = []


class TextColumn:
    """A text column with few distinct values, one int32 code a row."""

    def __init__(self):
        self.codes = array.array("i")
        self.values = []
        self._ids = {}

    def append(self, text):
        code = self._ids.get(text)
        if code is None:
            code = self._ids[text] = len(self.values)
            self.values.append(text)
        self.codes.append(code)

    def __getitem__(self, row):
        return self.values[self.codes[row]]


class Results:
    """The rows of one results CSV, column by column.

    Attributes: path, header (list of names), count (rows), files (list of
    str, bytes that were not UTF-8 kept as surrogates so the path still
    opens), numbers (column name -> int64 array, MISSING for empty cells;
    only the number columns the CSV has), texts (column name -> TextColumn
    for reason and finger_position), status (int8 codes), ring_status
    (int8 codes, or None without --details), status_counts / ring_counts
    (Counter of the texts), reasons (status text -> {reason: ReasonGroup}),
    rows (list of the raw rows when count <= row_limit, else None).
    """

    def text(self, row, column):
        """The cell of a coded text column (reason, finger_position); "" when
        the CSV has no such column."""
        column = self.texts.get(column)
        return column[row] if column is not None else ""

    def has(self, column):
        return column in self.header

    def present(self, column):
        """Boolean mask of the rows whose cell in `column` is not empty."""
        return self.numbers[column] != MISSING


def read_results(path, row_limit=10_000):
    """Reads the CSV at `path`; raises ResultsError for anything that is not
    a results CSV (missing columns, a row of the wrong length, text in a
    number column), naming the line."""
    try:
        handle = open(path, newline="", encoding="utf-8-sig", errors="surrogateescape")
    except OSError as error:
        raise ResultsError(f"{path}: {error.strerror or error}") from None
    with handle:
        try:
            return _read(handle, path, row_limit)
        except csv.Error as error:
            raise ResultsError(f"{path}: not a valid CSV: {error}") from None
        except OSError as error:
            raise ResultsError(f"{path}: {error.strerror or error}") from None


def _read(handle, path, row_limit):
    reader = csv.reader(handle, strict=True)
    header = next(reader, None)
    if header is None:
        raise ResultsError(f"{path}: empty file (expected a header row)")
    header = [name.strip() for name in header]
    missing = [name for name in REQUIRED_COLUMNS if name not in header]
    if missing:
        raise ResultsError(
            f"{path}: not a zorv results CSV: no column {', '.join(missing)} "
            "(expected the header of `zorv measure --format csv`)")
    duplicated = sorted({name for name in header if header.count(name) > 1})
    if duplicated:
        raise ResultsError(f"{path}: column {', '.join(duplicated)} appears twice")

    index = {name: i for i, name in enumerate(header)}
    number_columns = [name for name in NUMBER_COLUMNS if name in index]
    packed = {name: array.array("q") for name in number_columns}
    number_slots = [(index[name], packed[name].append, name) for name in number_columns]
    file_at, status_at, reason_at = index["file"], index["status"], index["reason"]
    ring_at = index.get("ring_status")
    width = len(header)

    files = []
    status = array.array("b")
    ring = array.array("b") if ring_at is not None else None
    status_counts = collections.Counter()
    ring_counts = collections.Counter()
    reasons = collections.defaultdict(dict)
    rows = []
    keep_rows = True
    texts = {name: TextColumn() for name in TEXT_COLUMNS if name in index}
    text_slots = [(index[name], column.append) for name, column in texts.items()]

    for row in reader:
        if len(row) != width:
            if not row:
                continue  # a blank line, as some editors leave at the end
            raise ResultsError(
                f"{path}:{reader.line_num}: {len(row)} cells, the header has {width}")
        for at, append, name in number_slots:
            cell = row[at]
            if cell:
                try:
                    append(int(cell))
                except ValueError:
                    raise ResultsError(
                        f"{path}:{reader.line_num}: {name} is not an integer: "
                        f"{display_text(cell)!r}") from None
            else:
                append(MISSING)
        name = row[file_at]
        files.append(name)
        text = row[status_at]
        status_counts[text] += 1
        status.append(STATUS_CODES.get(text, STATUS_OTHER))
        reason = row[reason_at]
        if reason or text != "ok":
            group = reasons[text].get(reason)
            if group is None:
                group = reasons[text][reason] = ReasonGroup()
            group.count += 1
            if len(group.examples) < REASON_EXAMPLES:
                group.examples.append(name)
        for at, append in text_slots:
            append(row[at])
        if ring is not None:
            text = row[ring_at]
            ring.append(RING_CODES.get(text, RING_NONE))
            if text:
                ring_counts[text] += 1
        if keep_rows:
            if len(files) > row_limit:
                keep_rows, rows = False, None
            else:
                rows.append(row)

    results = Results()
    results.path = path
    results.header = header
    results.count = len(files)
    results.files = files
    results.numbers = {name: np.frombuffer(packed[name], dtype=np.int64)
                       for name in number_columns}
    results.status = np.frombuffer(status, dtype=np.int8)
    results.ring_status = np.frombuffer(ring, dtype=np.int8) if ring is not None else None
    results.status_counts = status_counts
    results.ring_counts = ring_counts
    results.reasons = dict(reasons)
    results.rows = rows
    results.texts = texts
    return results
