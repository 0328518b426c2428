"""The batch's progress line on a terminal, as the tool draws it: the text
comes from the readers library, redrawn at most ten times a second."""

from __future__ import annotations

import sys
import time
from typing import IO, Optional

from . import _io

_INTERVAL = 0.1


class ProgressLine:
    """Draws ``done/total`` on ``stream`` when it is a terminal (or when
    ``force``); :meth:`clear` takes the line away."""

    def __init__(self, total: int, stream: Optional[IO[str]] = None, force: bool = False):
        self.stream = stream if stream is not None else sys.stderr
        self.enabled = force or (hasattr(self.stream, "isatty") and self.stream.isatty())
        self.total = total
        self.start = time.monotonic()
        self.drawn_at: Optional[float] = None
        self.visible = 0

    def show(self, done: int) -> None:
        if not self.enabled:
            return
        now = time.monotonic()
        if self.drawn_at is not None and done < self.total and now - self.drawn_at < _INTERVAL:
            return
        text = _io.progress_text(done, self.total, now - self.start)
        self.stream.write("\r" + text.ljust(self.visible))
        self.stream.flush()
        self.visible = max(self.visible, len(text))
        self.drawn_at = now

    def clear(self) -> None:
        if self.enabled and self.visible:
            self.stream.write("\r" + " " * self.visible + "\r")
            self.stream.flush()
            self.visible = 0
