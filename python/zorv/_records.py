"""Records of the readers library as :class:`zorv.Measurement` rows and back.

Many records are turned into rows at once, column by column through numpy,
so that threads measuring files spend as little time as possible holding
the GIL.
"""

from __future__ import annotations

import os
from typing import Iterable, List, Sequence, Tuple, Union

import numpy as np

from . import _io
from .columns import COLUMNS, Measurement

_STATUS = {name: i for i, name in enumerate(_io.STATUS_NAMES)}
_new = object.__new__


def _row(values: dict) -> Measurement:
    # A frozen dataclass filled without one __setattr__ per field.
    m = _new(Measurement)
    m.__dict__.update(values)
    return m


def rows(named: Sequence[Tuple[str, bytes]]) -> List[List[Measurement]]:
    """The rows of each (file name, raw records) pair, a list per pair; each
    row's file is the name and the record's part."""
    counts = [len(raw) // _io.RECORD_SIZE for _, raw in named]
    a = np.frombuffer(b"".join(raw for _, raw in named), dtype=_io.RECORD_DTYPE)
    if not len(a):
        return [[] for _ in named]
    status = a["status"].tolist()
    sized = a["has_size"].astype(bool).tolist()
    measured = a["measured"].astype(bool).tolist()
    offset = a["has_offset"].astype(bool).tolist()
    stats = a["has_stats"].astype(bool).tolist()
    cols = {name: a[name].tolist() for name in (
        "width", "height", "threshold", "coverage", "offset_x", "offset_y", "mean",
        "variance", "ring_score", "finger_position")}
    parts = a["part"].tolist()
    reasons = a["reason"].tolist()
    names = _io.STATUS_NAMES
    text = _io.text
    out: List[List[Measurement]] = []
    k = 0
    for (name, _), n in zip(named, counts):
        group = []
        for i in range(k, k + n):
            m, s, o, st = measured[i], sized[i], offset[i], stats[i]
            fp = cols["finger_position"][i]
            group.append(_row({
                "file": name + text(parts[i]) if parts[i] else name,
                "width": cols["width"][i] if s else None,
                "height": cols["height"][i] if s else None,
                "threshold": cols["threshold"][i] if m else None,
                "coverage": cols["coverage"][i] if m else None,
                "offset_x": cols["offset_x"][i] if o else None,
                "offset_y": cols["offset_y"][i] if o else None,
                "mean": cols["mean"][i] if st else None,
                "variance": cols["variance"][i] if st else None,
                "ring_score": cols["ring_score"][i] if m else None,
                "status": names[status[i]],
                "finger_position": fp if fp >= 0 else None,
                "reason": text(reasons[i]),
            }))
        out.append(group)
        k += n
    return out


def one(record: _io.Record, name: str = "") -> Measurement:
    import ctypes

    return rows([(name, ctypes.string_at(ctypes.addressof(record), _io.RECORD_SIZE))])[0][0]


def _text_bytes(value: str) -> bytes:
    return value.encode("utf-8", "surrogateescape")


def _int(value) -> int:
    return 0 if value is None or value == "" else int(value)


def record_of(row: Union[Measurement, dict]) -> Tuple[_io.Record, bytes]:
    """The library's record of a row and the row's file name as bytes."""
    get = row.get if isinstance(row, dict) else (lambda name: getattr(row, name))
    r = _io.Record()
    status = get("status") or "error"
    r.status = _STATUS.get(status, _STATUS["error"])
    width, height = get("width"), get("height")
    r.has_size = int(width not in (None, "") or height not in (None, ""))
    r.width, r.height = _int(width), _int(height)
    measured = [get(c) for c in ("threshold", "coverage", "ring_score")]
    r.measured = int(any(v not in (None, "") for v in measured))
    r.threshold, r.coverage, r.ring_score = (_int(v) for v in measured)
    x, y = get("offset_x"), get("offset_y")
    r.has_offset = int(x not in (None, ""))
    r.offset_x, r.offset_y = _int(x), _int(y)
    mean, variance = get("mean"), get("variance")
    r.has_stats = int(mean not in (None, ""))
    r.mean, r.variance = _int(mean), _int(variance)
    fp = get("finger_position")
    r.finger_position = -1 if fp in (None, "") else int(fp)
    reason = _text_bytes(get("reason") or "")
    r.reason = reason[: _io.REASON_SIZE - 1]
    name = get("file") or ""
    return r, os.fsencode(name) if isinstance(name, str) else bytes(name)


def csv_text(rows_: Iterable[Union[Measurement, dict]]) -> str:
    """The header and the rows' lines, as ``zorv measure --format csv``."""
    import ctypes

    lines = [_io.csv_header()]
    for row in rows_:
        record, name = record_of(row)
        raw = ctypes.string_at(ctypes.addressof(record), _io.RECORD_SIZE)
        lines.append(_io.format_lines(raw, name).decode("utf-8"))
    return "".join(lines)
