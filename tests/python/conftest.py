"""Shared fixtures: the built tool, generated conformance inputs, real captures.

CTest sets ZORV_TOOL, ZORV_LIBRARY, ZORV_SOURCE_DIR, ZORV_REALPRINTS,
ZORV_FIXTURE_WRITER and ZORV_DATA_DIR; run by hand with the same variables
(see tests/python/CMakeLists.txt).
"""

import csv
import io
import os
import pathlib
import shlex
import subprocess

import pytest


def _env_path(name):
    value = os.environ.get(name)
    return pathlib.Path(value) if value else None


@pytest.fixture(scope="session")
def tool():
    path = _env_path("ZORV_TOOL")
    if path is None or not path.exists():
        pytest.skip("ZORV_TOOL (the built zorv executable) is not set")
    return path


@pytest.fixture(scope="session")
def source_dir():
    path = _env_path("ZORV_SOURCE_DIR")
    return path if path else pathlib.Path(__file__).resolve().parents[2]


def run_tool(tool, args, cwd, ok_codes=(0, 1)):
    """The tool's stdout for ``args`` (text with CRLF kept)."""
    done = subprocess.run(
        [str(tool), *args], cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE
    )
    assert done.returncode in ok_codes, done.stderr.decode(errors="replace")
    return done.stdout.decode("utf-8")


def parse_csv(text):
    return list(csv.DictReader(io.StringIO(text, newline="")))


@pytest.fixture(scope="session")
def conformance(tool, source_dir, tmp_path_factory):
    """(folder, names): the conformance inputs made by `zorv synth`."""
    folder = tmp_path_factory.mktemp("conformance")
    names = []
    for line in (source_dir / "tests/conformance/inputs.txt").read_text().splitlines():
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        name, *args = shlex.split(line)
        subprocess.run([str(tool), "synth", *args, "-o", name], cwd=folder, check=True)
        names.append(name)
    return folder, names


@pytest.fixture(scope="session")
def realprints():
    """Paths of the real captures, or skip."""
    folder = _env_path("ZORV_REALPRINTS")
    if folder is None or not folder.is_dir():
        pytest.skip("real captures folder absent")
    files = sorted(p for p in folder.iterdir() if p.suffix.lower() == ".pgm")
    if not files:
        pytest.skip("no real captures")
    return files


# The formats whose codec library a build may leave out, a tiny file of each
# (written by Pillow) and the extension that file gets.
OPTIONAL_FORMATS = {"TIFF": ".tif", "JPEG": ".jpg", "JPEG 2000": ".jp2"}


@pytest.fixture(scope="session")
def tool_lacks(tool, tmp_path_factory):
    """{format: the tool's reason} for the optional formats this tool was
    built without, asked of the tool itself so that a run by hand learns the
    same as one under CTest."""
    from PIL import Image

    folder = tmp_path_factory.mktemp("formats")
    paths = {}
    for name, suffix in OPTIONAL_FORMATS.items():
        paths[name] = folder / f"probe{suffix}"
        Image.new("L", (4, 4), 128).save(paths[name])
    rows = parse_csv(run_tool(tool, ["measure", "--format", "csv", "--quiet",
                                     *map(str, paths.values())], folder))
    assert [r["file"] for r in rows] == [str(p) for p in paths.values()]
    return {name: row["reason"] for name, row in zip(paths, rows)
            if row["status"] == "error" and "built without" in row["reason"]}


def format_of(path):
    """The optional format a copy is written in (by its extension), or None."""
    suffix = pathlib.Path(path).suffix.lower()
    return {".tif": "TIFF", ".jpg": "JPEG", ".jp2": "JPEG 2000", ".j2k": "JPEG 2000"}.get(suffix)


@pytest.fixture(scope="session")
def tool_formats(tmp_path_factory):
    """A folder with print.wsq and prints.an2 from zorv_write_fixtures (see
    tests/fixtures/write_fixtures.cpp for what they hold)."""
    writer = _env_path("ZORV_FIXTURE_WRITER")
    if writer is None or not writer.exists():
        pytest.skip("ZORV_FIXTURE_WRITER (the built zorv_write_fixtures) is not set")
    folder = tmp_path_factory.mktemp("tool-formats")
    subprocess.run([str(writer), str(folder)], check=True)
    return folder


@pytest.fixture(scope="session")
def named_fixtures(tmp_path_factory):
    """zorv_write_fixtures --named: formats/ (one picture in every format and
    variant), hostile/ and lying/ (the readers' hostile cases and lying
    headers), the bytes the C++ tests read."""
    writer = _env_path("ZORV_FIXTURE_WRITER")
    if writer is None or not writer.exists():
        pytest.skip("ZORV_FIXTURE_WRITER (the built zorv_write_fixtures) is not set")
    folder = tmp_path_factory.mktemp("named")
    subprocess.run([str(writer), "--named", str(folder)], check=True)
    return folder


@pytest.fixture(scope="session")
def shared_data(source_dir):
    """The folder of real WSQ files (wsq/) and transactions (an2/), or skip."""
    folder = _env_path("ZORV_DATA_DIR") or source_dir.parent / "shared" / "data"
    if not (folder / "an2").is_dir() or not (folder / "wsq").is_dir():
        pytest.skip(f"real WSQ and transaction folders absent ({folder})")
    return folder


def read_terminal(primary, seen=b""):
    """Everything a pseudo-terminal's other side writes until it closes (a
    read then fails with EIO), after the bytes already ``seen``."""
    while True:
        try:
            chunk = os.read(primary, 65536)
        except OSError:
            break
        if not chunk:
            break
        seen += chunk
    return seen
