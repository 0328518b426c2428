"""The progress line of python3 -m zorv.dask: the tool's kind of line (bar,
done/total, rate, time left), at most ten drawings a second, on a terminal
only."""

import os
import pty
import subprocess
import sys
import time

import pytest

from zorv import _progress

TEXTS = [
    (0, 200, 0.0, "[                              ] 0/200  -- files/s  --:-- left"),
    (50, 200, 2.0, "[#######                       ] 50/200  25 files/s  0:06 left"),
    (3, 1000, 1.0, "[                              ] 3/1000  3.0 files/s  5:32 left"),
    (100, 360100, 1.0, "[                              ] 100/360100  100 files/s  1:00:00 left"),
    (200, 200, 4.0, "[##############################] 200/200  50 files/s  0:00 left"),
]


@pytest.mark.parametrize("done,total,seconds,text", TEXTS)
def test_text_as_the_tools(done, total, seconds, text):
    assert _progress.progress_text(done, total, seconds, "files") == text


class Terminal:
    def __init__(self):
        self.text = ""

    def isatty(self):
        return True

    def write(self, text):
        self.text += text

    def flush(self):
        pass


def test_at_most_ten_drawings_a_second(monkeypatch):
    clock = [0.0]
    monkeypatch.setattr(_progress.time, "monotonic", lambda: clock[0])
    screen = Terminal()
    line = _progress.ProgressLine(1000, stream=screen)
    for _ in range(1000):  # a file every millisecond: one second in all
        clock[0] += 0.001
        line.add(1)
    drawings = screen.text.count("\r[")
    assert 10 <= drawings <= 11  # every tenth of a second, and the last
    assert screen.text.endswith("1000/1000  1000 files/s  0:00 left")
    shown = len(screen.text) - screen.text.rfind("\r[") - 1
    line.say("zorv: a.pgm: unreadable")
    assert screen.text.endswith("\r" + " " * shown + "\rzorv: a.pgm: unreadable\n")
    # Not a terminal: nothing at all.
    plain = Terminal()
    plain.isatty = lambda: False
    quiet = _progress.ProgressLine(10, stream=plain)
    quiet.add(10)
    quiet.clear()
    assert plain.text == ""


def test_dask_command_draws_on_a_terminal(tool, tmp_path):
    pytest.importorskip("distributed")
    subprocess.run([str(tool), "synth", "--size", "64x64", "-o", str(tmp_path / "p.pgm")],
                   check=True)
    (tmp_path / "list.txt").write_text(f"{tmp_path / 'p.pgm'}\n" * 400)
    master, slave = pty.openpty()
    started = time.monotonic()
    done = subprocess.Popen(
        [sys.executable, "-m", "zorv.dask", "--from-file", str(tmp_path / "list.txt"), "-o",
         str(tmp_path / "out.csv"), "--workers", "1", "--partition-size", "8"],
        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=slave)
    os.close(slave)
    err = b""
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:
            break
        if not chunk:
            break
        err += chunk
    assert done.wait(timeout=300) == 0, err
    seconds = time.monotonic() - started
    os.close(master)
    text = err.decode("utf-8", "replace")
    drawings = text.count("\r[")
    assert 1 <= drawings <= 10 * seconds + 2, (drawings, seconds)
    last = text[text.rfind("\r["):]
    assert "] 400/400  " in last and " files/s  0:00 left" in last, last
    assert len((tmp_path / "out.csv").read_text().splitlines()) == 401
