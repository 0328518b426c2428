"""Measuring many files on a Dask cluster.

Inputs are paths and fsspec URLs (``file://``, ``http(s)://``,
``memory://``, or any protocol installed on the workers). Folders named by
path are expanded where the call runs, and every plain path is made
absolute there: each worker then opens the file by that absolute path, so
workers need the same files at the same paths (a shared file system, or the
same copies on each machine). A URL is read as bytes on the worker that
measures it. Each task reads, decodes and measures its partition through
the readers library and returns its rows already made: the CSV lines of
``zorv measure --format csv`` for :func:`csv_partitions` (the command line),
the columns as arrays for :func:`measure_files` (a dask DataFrame).

``python3 -m zorv.dask PATHS... -o out.csv`` writes such a table as CSV.
"""

from __future__ import annotations

import os
import re
from typing import Iterable, List, Optional, Sequence, Tuple

from .. import _io
from .._buffer import BOTTOM_UP, TOP_DOWN, check_rows, check_threshold
from ..batch import SkipCounts, expand_inputs, usable_cores
from ..columns import COLUMNS, INT_COLUMNS, Measurement
from ..images import DEFAULT_MAX_PIXELS

#: Files per task unless told otherwise, when the number of workers is not
#: known (see :func:`partition_size_for`).
DEFAULT_PARTITION_SIZE = 256

# "scheme://": an fsspec URL rather than a path.
_URL = re.compile(r"^[A-Za-z][A-Za-z0-9+.-]*://")

#: One input: (name in the rows, what the worker opens, error or '').
Item = Tuple[str, str, str]


def local_cluster(n_workers: Optional[int] = None, threads_per_worker: int = 1, **kwargs):
    """See :func:`zorv.dask._cluster.local_cluster`."""
    from ._cluster import local_cluster as make

    return make(n_workers, threads_per_worker, **kwargs)


def is_url(text: str) -> bool:
    return bool(_URL.match(text))


def plan(paths: Iterable, recursive: bool = False, follow_links: bool = False,
         skipped: Optional[SkipCounts] = None) -> List[Item]:
    """The inputs of a run: URLs as they are; paths expanded as the tool
    expands them (folders walked here), each row named as given and opened
    on the worker by its absolute path. A path this machine does not see is
    passed on as a file: a worker that sees it measures it, one that does
    not reports it."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("paths must be a list of paths, not a single path")
    items: List[Item] = []
    plain = []

    def flush():
        for path, error in expand_inputs(plain, recursive, follow_links, skipped):
            if error == "no such file or folder":
                error = ""
            items.append((path, os.path.abspath(path), error))
        plain.clear()

    for p in paths:
        text = os.fspath(p)
        if isinstance(text, bytes):
            text = os.fsdecode(text)
        if is_url(text):
            flush()
            items.append((text, text, ""))
        else:
            plain.append(text)
    flush()
    return items


def partition_size_for(items: int, workers: int) -> int:
    """Files per task: about eight tasks for each worker thread, so that the
    last ones end together, between 16 and 1024 files (below that a task's
    overhead shows, above it a slow file holds up a large part)."""
    per = -(-items // max(1, 8 * workers))
    return max(16, min(1024, per))


# --- on the worker ----------------------------------------------------------


def _read_url(url: str) -> bytes:
    import fsspec

    with fsspec.open(url, "rb") as f:
        return f.read()


def _url_error(e: BaseException) -> str:
    if isinstance(e, FileNotFoundError):
        return "no such file or folder"
    if isinstance(e, OSError) and e.strerror:
        return e.strerror
    text = " ".join(str(e).split()) or type(e).__name__
    return text


def _error_raw(reason: str) -> bytes:
    import ctypes

    r = _io.Record()
    r.status = 2
    r.finger_position = -1
    r.reason = reason.encode("utf-8", "surrogateescape")[: _io.REASON_SIZE - 1]
    return ctypes.string_at(ctypes.addressof(r), _io.RECORD_SIZE)


def _partition_records(items: Sequence[Item], threshold, rows, max_pixels, others=None):
    """(name, raw records) for each item, measured through the library; with
    ``others`` (a one-element list), the transaction records of other types
    are added to others[0], as the tool counts them."""
    lim = _io.limits(max_pixels)
    opt = _io.options(threshold, rows == TOP_DOWN)
    out = []
    for name, source, error in items:
        if error:
            out.append((name, _error_raw(error)))
        elif is_url(source):
            try:
                data = _read_url(source)
            except Exception as e:  # noqa: BLE001 - any protocol's failure is a row
                out.append((name, _error_raw(_url_error(e))))
                continue
            out.append((name, _io.measure_bytes_raw(data, lim, opt)))
            if others is not None:
                others[0] += _io.other_records(data)
        else:
            path = _io.encode_path(source)
            raw = _io.measure_path_raw(path, lim, opt)
            out.append((name, raw))
            if others is not None and _may_hold_other_records(raw):
                others[0] += _io.path_other_records(path, lim)
    return out


def _may_hold_other_records(raw: bytes) -> bool:
    # Only a transaction has records of other types: its finger images have a
    # position, and one without any is a single error row.
    records = _io.records_of(raw)
    return bool((records["finger_position"] >= 0).any()) or (
        len(records) == 1 and records["status"][0] == 2)


def csv_partition(items: Sequence[Item], threshold: Optional[int], rows: str,
                  max_pixels: int) -> Tuple[bytes, int, List[Tuple[str, str]], int]:
    """One task of the command line: (the partition's CSV lines, the rows,
    (file, reason) of each error row, the transaction records of other types
    skipped)."""
    import numpy as np

    lines, count, errors, others = [], 0, [], [0]
    for name, raw in _partition_records(items, threshold, rows, max_pixels, others):
        lines.append(_io.format_lines(raw, os.fsencode(name)))
        records = _io.records_of(raw)
        count += len(records)
        for k in np.flatnonzero(records["status"] == 2):
            part = _io.text(records["part"][k])
            errors.append((name + part, _io.text(records["reason"][k])))
    return b"".join(lines), count, errors, others[0]


def measure_partition(items: Sequence[Item], start: int, threshold: Optional[int], rows: str,
                      max_pixels: int):
    """One task of :func:`measure_files`: the rows of ``items`` as a pandas
    DataFrame indexed by input position from ``start`` (the pages of one
    file share their input's), made from the records' columns."""
    import numpy as np
    import pandas as pd

    named = _partition_records(items, threshold, rows, max_pixels)
    counts = [len(raw) // _io.RECORD_SIZE for _, raw in named]
    a = _io.records_of(b"".join(raw for _, raw in named))
    index = np.repeat(np.arange(start, start + len(items), dtype=np.int64), counts)

    def ints(values, present):
        return pd.arrays.IntegerArray(values.astype(np.int64), ~present.astype(bool))

    measured = a["measured"].astype(bool)
    sized = a["has_size"].astype(bool)
    offset = a["has_offset"].astype(bool)
    stats = a["has_stats"].astype(bool)
    fp = a["finger_position"]
    names = np.repeat(np.array([name for name, _ in named], dtype=object), counts)
    parts = np.array([_io.text(p) for p in a["part"].tolist()], dtype=object)
    columns = {
        "file": names + parts if len(a) else names,
        "width": ints(a["width"], sized),
        "height": ints(a["height"], sized),
        "threshold": ints(a["threshold"], measured),
        "coverage": ints(a["coverage"], measured),
        "offset_x": ints(a["offset_x"], offset),
        "offset_y": ints(a["offset_y"], offset),
        "mean": ints(a["mean"], stats),
        "variance": ints(a["variance"], stats),
        "ring_score": ints(a["ring_score"], measured),
        "status": np.array(_io.STATUS_NAMES, dtype=object)[a["status"]],
        "finger_position": ints(fp, fp >= 0),
        "reason": np.array([_io.text(r) for r in a["reason"].tolist()], dtype=object),
    }
    return pd.DataFrame(columns, index=pd.Index(index, dtype="int64"))[list(COLUMNS)]


# --- on the client ----------------------------------------------------------


def _meta():
    import pandas as pd

    return pd.DataFrame(
        {name: pd.Series(dtype="Int64" if name in INT_COLUMNS else object) for name in COLUMNS}
    )


def _check(partition_size, threshold, rows):
    if partition_size is not None:
        if isinstance(partition_size, bool) or not isinstance(partition_size, int):
            raise TypeError(f"partition_size must be an int, not {type(partition_size).__name__}")
        if partition_size < 1:
            raise ValueError(f"partition_size must be at least 1, not {partition_size}")
    if threshold is not None:
        threshold = check_threshold(threshold)
    check_rows(rows)
    return threshold


def measure_files(
    paths: Iterable,
    partition_size: Optional[int] = None,
    threshold: Optional[int] = None,
    rows: str = BOTTOM_UP,
    recursive: bool = False,
    max_pixels: int = DEFAULT_MAX_PIXELS,
    follow_links: bool = False,
):
    """A ``dask.dataframe.DataFrame`` of the rows ``zorv measure`` gives: one
    per input (see :func:`plan`; ``recursive`` as ``-r``, ``follow_links`` as
    ``-L``), one per picture of a multi-picture file, indexed by input
    position, ``partition_size`` inputs per task (default: see
    :func:`partition_size_for`, for the workers of the current client).
    Nothing runs until it is computed; numbers are pandas ``Int64`` (missing
    where the tool writes an empty cell), text columns are objects. Raises
    TypeError/ValueError for wrong arguments."""
    threshold = _check(partition_size, threshold, rows)
    return frame_of_items(plan(paths, recursive, follow_links), partition_size, threshold, rows,
                          max_pixels)


def _current_threads() -> int:
    try:
        from distributed import get_client

        return sum(get_client().nthreads().values()) or usable_cores()
    except (ImportError, ValueError):
        return usable_cores()


def frame_of_items(items: Sequence[Item], partition_size=None, threshold=None, rows=BOTTOM_UP,
                   max_pixels=DEFAULT_MAX_PIXELS):
    """The frame of planned items."""
    import dask
    import dask.dataframe as dd

    meta = _meta()
    if not items:
        return dd.from_pandas(meta, npartitions=1)
    size = partition_size or partition_size_for(len(items), _current_threads())
    task = dask.delayed(measure_partition, pure=True)
    parts, divisions = [], []
    for start in range(0, len(items), size):
        parts.append(task(items[start : start + size], start, threshold, rows, max_pixels))
        divisions.append(start)
    divisions.append(len(items) - 1)
    return dd.from_delayed(parts, meta=meta, divisions=divisions, verify_meta=False)


def to_measurements(frame) -> List[Measurement]:
    """The rows of a computed (pandas) frame as :class:`zorv.Measurement`."""
    import pandas as pd

    out = []
    for record in frame[list(COLUMNS)].itertuples(index=False):
        values = {}
        for name, value in zip(COLUMNS, record):
            if name in INT_COLUMNS:
                values[name] = None if value is pd.NA or value is None else int(value)
            else:
                values[name] = "" if value is None else str(value)
        out.append(Measurement(**values))
    return out
