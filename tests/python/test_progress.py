"""measure_files(progress=True) draws the tool's progress line on a terminal:
at most ten drawings a second, with the rate and the time left, and leaves
nothing on a pipe."""

import os
import pty
import re
import subprocess
import sys
import time

from conftest import read_terminal

SCRIPT = """
import sys, zorv
rows = zorv.measure_files([sys.argv[1]], jobs=int(sys.argv[2]), progress=True)
print(len(rows))
"""


def _run(folder, jobs, terminal):
    if terminal:
        primary, secondary = pty.openpty()
        stderr = secondary
    else:
        stderr = subprocess.PIPE
    start = time.monotonic()
    proc = subprocess.Popen([sys.executable, "-c", SCRIPT, str(folder), str(jobs)],
                            stdout=subprocess.PIPE, stderr=stderr)
    seen = b""
    if terminal:
        os.close(secondary)
        seen = read_terminal(primary)
        os.close(primary)
    out, err = proc.communicate(timeout=300)
    return out.decode(), seen.decode(errors="replace") if terminal else err.decode(), \
        time.monotonic() - start


def test_progress_line_on_a_terminal_only(conformance, tmp_path):
    folder, names = conformance
    tree = tmp_path / "many"
    tree.mkdir()
    for i in range(1500):
        os.symlink(folder / names[i % len(names)], tree / f"{i:05d}.pgm")
    for jobs in (1, 4):
        out, text, seconds = _run(tree, jobs, terminal=True)
        assert out.strip() == "1500"
        drawings = [d for d in text.split("\r") if d.strip().startswith("[")]
        assert drawings, text
        assert len(drawings) <= 10 * seconds + 2, (len(drawings), seconds)
        assert re.search(r"\] 1500/1500  [\d.]+ images/s  0:00 left", text), text
        assert text.endswith("\r"), "the line is taken away at the end"
        out, text, _ = _run(tree, jobs, terminal=False)
        assert out.strip() == "1500" and text == ""
