"""The progress line of a batch on a terminal, of the same kind as the
tool's: a bar, done/total, the rate and the time left, redrawn at most ten
times a second; nothing when the stream is not a terminal."""

from __future__ import annotations

import sys
import threading
import time

#: Seconds between two drawings at the least.
REDRAW_INTERVAL = 0.1
_BAR = 30


def progress_text(done: int, total: int, seconds: float, unit: str = "images") -> str:
    """The line after ``done`` of ``total`` in ``seconds``."""
    filled = done * _BAR // total if total else _BAR
    line = f"[{'#' * filled}{' ' * (_BAR - filled)}] {done}/{total}"
    if done == 0 or seconds < 0.05:
        return f"{line}  -- {unit}/s  --:-- left"
    rate = done / seconds
    left = int((total - done) / rate + 0.5)
    hours, rest = divmod(left, 3600)
    clock = f"{hours}:{rest // 60:02d}:{rest % 60:02d}" if hours else f"{rest // 60}:{rest % 60:02d}"
    figure = f"{rate:.1f}" if rate < 10 else f"{rate:.0f}"
    return f"{line}  {figure} {unit}/s  {clock} left"


class ProgressLine:
    """Counts work done from any thread and redraws the line on ``stream``
    (stderr) when it is a terminal."""

    def __init__(self, total: int, stream=None, unit: str = "files", enabled=None):
        self.stream = stream if stream is not None else sys.stderr
        if enabled is None:
            enabled = bool(getattr(self.stream, "isatty", lambda: False)())
        self.enabled = enabled and total > 1
        self.total, self.unit = total, unit
        self.done = 0
        self._start = time.monotonic()
        self._drawn_at = None
        self._shown = 0
        self._lock = threading.Lock()

    def add(self, count: int) -> None:
        with self._lock:
            self.done += count
            if not self.enabled:
                return
            now = time.monotonic()
            if (self._drawn_at is not None and self.done < self.total
                    and now - self._drawn_at < REDRAW_INTERVAL):
                return
            text = progress_text(self.done, self.total, now - self._start, self.unit)
            self.stream.write("\r" + text + " " * max(0, self._shown - len(text)))
            self.stream.flush()
            self._shown = max(self._shown, len(text))
            self._drawn_at = now

    def say(self, text: str) -> None:
        """Writes a line of its own (a message) where the bar stood; the bar
        comes back at its next drawing."""
        with self._lock:
            if self.enabled and self._shown:
                self.stream.write("\r" + " " * self._shown + "\r")
                self._shown = 0
            self.stream.write(text + "\n")
            self.stream.flush()

    def clear(self) -> None:
        """Takes the line away (before another message, and at the end)."""
        with self._lock:
            if self.enabled and self._shown:
                self.stream.write("\r" + " " * self._shown + "\r")
                self.stream.flush()
                self._shown = 0
