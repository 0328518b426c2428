"""Measuring files on one machine, as ``zorv measure`` does."""

from __future__ import annotations

import dataclasses
import itertools
import os
import threading
from typing import Iterable, List, Optional, Sequence, Tuple, Union

from . import _io, _records
from ._buffer import BOTTOM_UP, TOP_DOWN, check_rows, check_threshold
from ._progress import ProgressLine
from .columns import Measurement, error_row
from .images import DEFAULT_MAX_PIXELS


def image_extensions() -> Tuple[str, ...]:
    """File name endings a folder contributes (compared without case): the
    readers library's list, the tool's."""
    return _io.extensions()


def __getattr__(name):
    # IMAGE_EXTENSIONS comes from the library, loaded on first use.
    if name == "IMAGE_EXTENSIONS":
        return image_extensions()
    raise AttributeError(f"module {__name__!r} has no attribute {name!r}")


PathLike = Union[str, os.PathLike]


class SkipCounts(dict):
    """Files left out while walking folders, by reason, as the readers
    library counts them for the tool's "N files skipped in folders: ..."
    line."""

    @property
    def total(self) -> int:
        return sum(self.values())

    def line(self) -> str:
        """The tool's summary of the skipped files."""
        n = self.total
        head = f"{n} {'file' if n == 1 else 'files'} skipped in folders:"
        ordered = sorted(self.items(), key=lambda kv: kv[0].encode("utf-8", "surrogateescape"))
        return head + " " + ", ".join(f"{count} {reason}" for reason, count in ordered)


def expand_inputs(
    paths: Iterable[PathLike], recursive: bool = False, follow_links: bool = False,
    skipped: Optional[SkipCounts] = None,
) -> List[Tuple[str, str]]:
    """Files and folders as the tool expands them, by the readers library's
    walk: (path, error) pairs in order, error '' for a file to read and the
    tool's reason otherwise. A folder gives its regular files with an image
    extension (:func:`image_extensions`) sorted by name, then (with
    ``recursive``) its sub-folders, each sorted; links to folders met while
    walking are followed only with ``follow_links`` (as ``-L``), and each
    folder is visited once. A special file named in ``paths`` (a FIFO, say)
    is an error, never opened. ``skipped`` counts what the walk left out, in
    the tool's order."""
    if isinstance(paths, (str, bytes, os.PathLike)):
        raise TypeError("paths must be a list of paths, not a single path")
    items, left_out = _io.list_inputs([_name(p) for p in paths], recursive, follow_links)
    if skipped is not None:
        for reason, count in left_out:
            skipped[reason] = skipped.get(reason, 0) + count
    return items


def _settings(threshold, rows, max_pixels):
    if threshold is not None:
        threshold = check_threshold(threshold)
    return _io.limits(max_pixels), _io.options(threshold, check_rows(rows) == TOP_DOWN)


def _name(path) -> str:
    name = os.fspath(path)
    return os.fsdecode(name) if isinstance(name, bytes) else name


def measure_file(
    path: PathLike,
    threshold: Optional[int] = None,
    rows: str = BOTTOM_UP,
    max_pixels: int = DEFAULT_MAX_PIXELS,
) -> List[Measurement]:
    """Reads and measures one file in one call of the readers library,
    outside the GIL: one row per picture (a multi-page TIFF gives ``file``,
    ``file[2]``, ...; a transaction ``file#IDC`` for each finger image, with
    its ``finger_position``, as the tool names them). What cannot be read
    gives a row with status ``error`` and the tool's reason instead of an
    exception."""
    lim, opt = _settings(threshold, rows, max_pixels)
    name = _name(path)
    return _records.rows([(name, _io.measure_path_raw(_io.encode_path(name), lim, opt))])[0]


def measure_bytes(
    data,
    name: str = "",
    threshold: Optional[int] = None,
    rows: str = BOTTOM_UP,
    max_pixels: int = DEFAULT_MAX_PIXELS,
) -> List[Measurement]:
    """Decodes and measures a file's bytes (``bytes``, ``bytearray``,
    ``memoryview``, ``mmap``...) as :func:`measure_file` does a file's, the
    rows named ``name`` and the picture's part."""
    lim, opt = _settings(threshold, rows, max_pixels)
    if not isinstance(name, str):
        raise TypeError(f"name must be a str, not {type(name).__name__}")
    return _records.rows([(name, _io.measure_bytes_raw(data, lim, opt))])[0]


def usable_cores() -> int:
    """The cores this process may run on (its affinity mask, as ``taskset``
    sets it), as the tool counts them for its default ``-j``."""
    try:
        return max(1, len(os.sched_getaffinity(0)))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def measure_files(
    paths: Iterable[PathLike],
    jobs: Optional[int] = None,
    threshold: Optional[int] = None,
    rows: str = BOTTOM_UP,
    recursive: bool = False,
    max_pixels: int = DEFAULT_MAX_PIXELS,
    follow_links: bool = False,
    progress: bool = False,
) -> List[Measurement]:
    """Measures files and folders (expanded as :func:`expand_inputs`) with
    ``jobs`` threads (default: the cores this process may run on), in input
    order, with the rows ``zorv measure --format csv`` gives (one per
    picture). Unreadable files are rows with status ``error``; nothing is
    raised for them. With ``progress``, the tool's progress line is drawn on
    standard error while it is a terminal."""
    if jobs is None:
        jobs = usable_cores()
    if isinstance(jobs, bool) or not isinstance(jobs, int):
        raise TypeError(f"jobs must be an int, not {type(jobs).__name__}")
    if jobs < 1:
        raise ValueError(f"jobs must be at least 1, not {jobs}")
    lim, opt = _settings(threshold, rows, max_pixels)
    items = expand_inputs(paths, recursive, follow_links)
    line = ProgressLine(len(items)) if progress else None
    try:
        groups = _measure_items(items, jobs, lim, opt, line)
    finally:
        if line is not None:
            line.clear()
    return [m for group in groups for m in group]


def measure_item_rows(items, jobs=1, threshold=None, rows=BOTTOM_UP, max_pixels=DEFAULT_MAX_PIXELS):
    """The rows of each (path, error) pair from :func:`expand_inputs`, a list
    per pair, in order."""
    lim, opt = _settings(threshold, rows, max_pixels)
    return _measure_items(items, jobs, lim, opt)


def raw_records(items: Sequence[Tuple[str, str]], jobs: int, lim, opt,
                line: Optional[ProgressLine] = None) -> List[Optional[bytes]]:
    """The raw records of each item (None for an item with an error), with
    ``jobs`` threads. Each file is one library call that releases the GIL;
    between calls a thread holds it only to take the next index and keep the
    result. ``line`` is shown the count done as it grows."""
    names = [None if error else _io.encode_path(path) for path, error in items]
    results: List[Optional[bytes]] = [None] * len(items)
    measure = _io.measure_path_raw
    if jobs == 1 or len(items) <= 1:
        for i, name in enumerate(names):
            if name is not None:
                results[i] = measure(name, lim, opt)
            if line is not None:
                line.show(i + 1)
        return results
    # Each thread takes the next item from a shared counter (atomic under the
    # GIL) and stores its records in place: no queue, no future, no lock.
    counter = itertools.count()
    failures: List[BaseException] = []
    n = len(items)
    count = min(jobs, n)
    done = [0] * count  # each thread counts its own items

    def work(slot: int) -> None:
        try:
            for i in iter(counter.__next__, None):
                if i >= n or failures:
                    return
                name = names[i]
                if name is not None:
                    results[i] = measure(name, lim, opt)
                done[slot] += 1
        except BaseException as e:  # noqa: BLE001 - re-raised in the caller
            failures.append(e)

    threads = [threading.Thread(target=work, args=(k,), daemon=True) for k in range(count)]
    for t in threads:
        t.start()
    for t in threads:
        while t.is_alive():
            t.join(0.1 if line is not None else None)
            if line is not None:
                line.show(sum(done))
    if line is not None:
        line.show(sum(done))  # the last count, whichever thread ended last
    if failures:
        raise failures[0]
    return results


def _measure_items(items, jobs, lim, opt, line=None) -> List[List[Measurement]]:
    raw = raw_records(items, jobs, lim, opt, line)
    measured = _records.rows([(path, r) for (path, _), r in zip(items, raw) if r is not None])
    found = iter(measured)
    return [[error_row(path, error)] if r is None else next(found)
            for (path, error), r in zip(items, raw)]
