"""Pictures of the worst prints: the print as the measures saw it (`zorv
gray`, so every format the tool reads has one, records of transactions and
TIFF pages too), and the tool's mask and spectrum pictures (`zorv mask`,
`zorv spectrum`), each with a thumbnail.

The tool is run as a subprocess with an argument list (never through a
shell), so a file name is only ever an argument. Output files are named by
row number, never after the input's name.
"""

import concurrent.futures
import os
import re
import shutil
import subprocess

from .._tool import ToolNotFoundError, search_tool
from .results import MISSING, display_text

THUMBNAIL = 128  # longest side, pixels (shown at half that, sharp on dense screens)
TOOL_TIMEOUT = 120  # seconds for one picture
FOLDER = "pictures"
PICTURE_NAME = re.compile(r"row[0-9]+-(print|mask|spectrum)(-thumb)?\.png")


def find_tool(option=None):
    """The `zorv` executable: the --zorv option, else where the package
    finds it ($ZORV_TOOL, installed beside the package, PATH). Raises
    ToolNotFoundError naming what it tried."""
    if option:
        found = shutil.which(option) if os.sep not in option else (
            option if os.path.isfile(option) and os.access(option, os.X_OK) else None)
        if found:
            return found
        tried = [f"--zorv {option} (not an executable file)"]
    else:
        found, tried = search_tool()
        if found:
            return found
    raise ToolNotFoundError(
        "the zorv tool is needed for --images but was not found; tried " + ", ".join(tried)
        + ". Pass --zorv PATH or set $ZORV_TOOL.")


class Picture:
    """One picture of a row: file and thumbnail relative to the report
    folder, or `error` (text) when it could not be made."""
    __slots__ = ("kind", "file", "thumbnail", "error")

    def __init__(self, kind, file=None, thumbnail=None, error=None):
        self.kind, self.file, self.thumbnail, self.error = kind, file, thumbnail, error


def _thumbnail(full_path, thumb_path):
    from PIL import Image  # a dependency of matplotlib

    with Image.open(full_path) as image:
        image.thumbnail((THUMBNAIL, THUMBNAIL))
        image.save(thumb_path)


def _run_tool(tool, command, options, source, full_path):
    arguments = [tool, command, *options, "-o", full_path, "--", source]
    done = subprocess.run(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, timeout=TOOL_TIMEOUT, check=False)
    if done.returncode != 0:
        lines = os.fsdecode(done.stderr).strip().splitlines()
        message = lines[-1] if lines else f"zorv {command} failed"
        raise RuntimeError(message.removeprefix(f"zorv: {source}: "))


def _make(kind, make, directory, stem, bare=None):
    """The picture `make` writes, and its thumbnail from the one `bare`
    writes (the same picture without its caption, which a thumbnail's size
    would leave unreadable), or from the picture itself."""
    name = f"{FOLDER}/{stem}-{kind}.png"
    thumb = f"{FOLDER}/{stem}-{kind}-thumb.png"
    full_path = os.path.join(directory, name)
    thumb_path = os.path.join(directory, thumb)
    try:
        make(full_path)
        if bare is not None:
            bare(thumb_path)
            _thumbnail(thumb_path, thumb_path)
        else:
            _thumbnail(full_path, thumb_path)
    except subprocess.TimeoutExpired:
        return Picture(kind, error=f"no picture: took more than {TOOL_TIMEOUT} s")
    except OSError as error:
        return Picture(kind, error="no picture: " + display_text(error.strerror or str(error)))
    except Exception as error:  # any failure of one picture is shown, not fatal
        text = str(error) or type(error).__name__
        return Picture(kind, error="no picture: " + display_text(text))
    return Picture(kind, name, thumb)


def source_path(root, file):
    """Where the file named in the CSV lies: relative names under `root`."""
    return file if os.path.isabs(file) else os.path.join(root, file)


def clear_pictures(directory):
    """Removes the pictures an earlier report left in `directory`."""
    folder = os.path.join(directory, FOLDER)
    if not os.path.isdir(folder):
        return
    for name in os.listdir(folder):
        if PICTURE_NAME.fullmatch(name):
            os.remove(os.path.join(folder, name))


def make_pictures(results, rows, root, tool, directory, jobs=None):
    """Pictures for each row index in `rows`: {row: [Picture print, mask, spectrum]}."""
    os.makedirs(os.path.join(directory, FOLDER), exist_ok=True)
    threshold = results.numbers["threshold"]

    def one(row):
        source = source_path(root, results.files[row])
        stem = f"row{row + 1}"
        # The mask with the CSV's threshold shows what was measured, also
        # when the CSV was made with --threshold.
        mask_options = []
        if threshold[row] != MISSING:
            mask_options = ["--threshold", str(int(threshold[row]))]
        bare = ["--no-caption"]
        return [
            _make("print", lambda out: _run_tool(tool, "gray", [], source, out), directory, stem),
            _make("mask", lambda out: _run_tool(tool, "mask", mask_options, source, out),
                  directory, stem,
                  lambda out: _run_tool(tool, "mask", mask_options + bare, source, out)),
            _make("spectrum", lambda out: _run_tool(tool, "spectrum", [], source, out),
                  directory, stem, lambda out: _run_tool(tool, "spectrum", bare, source, out)),
        ]

    rows = list(dict.fromkeys(int(row) for row in rows))
    workers = jobs or min(8, os.cpu_count() or 1)
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        return dict(zip(rows, pool.map(one, rows)))
