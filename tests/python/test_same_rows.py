"""The package's rows are the tool's, byte for byte and reasons included, on
every file set the project has: the fuzz corpora and regressions, files
that once made the two engines disagree, the conformance set, the WSQ file
and transaction of the tool's tests and the real files when present; by
path (measure_files), by bytes (measure_bytes) and on Dask."""

import os
import re
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

import pytest

import zorv
from conftest import parse_csv, run_tool

HERE = pathlib.Path(__file__).resolve().parent


def _png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def hostile_files(folder):
    """Files on which the tool and an earlier Python decoder disagreed."""
    from PIL import Image

    out = {}
    # A 1x1 JPEG, and a small JPEG whose header claims 10000x10000.
    Image.new("L", (1, 1), 90).save(folder / "one.jpg")
    Image.new("L", (64, 64), 120).save(folder / "small.jpg", quality=50)
    data = bytearray((folder / "small.jpg").read_bytes())
    sof = data.find(b"\xff\xc0")
    data[sof + 5 : sof + 9] = struct.pack(">HH", 10000, 10000)
    out["claims-10000.jpg"] = bytes(data)
    # A palette PNG without its PLTE chunk.
    ihdr = struct.pack(">IIBBBBB", 4, 2, 8, 3, 0, 0, 0)
    idat = zlib.compress(b"\0\0\1\2\3" * 2)
    out["no-palette.png"] = (b"\x89PNG\r\n\x1a\n" + _png_chunk(b"IHDR", ihdr)
                             + _png_chunk(b"IDAT", idat) + _png_chunk(b"IEND", b""))
    # An RLE4 BMP whose run passes the end of its row.
    pixels = bytes([8, 0x12, 0, 0, 0, 1])  # a run of 8 in a row of 4, end of line, end
    header = bytearray(14 + 40 + 16 * 4)
    header[0:2] = b"BM"
    struct.pack_into("<IHHI", header, 2, len(header) + len(pixels), 0, 0, len(header))
    struct.pack_into("<IiiHHIIiiII", header, 14, 40, 4, 1, 1, 4, 2, len(pixels), 0, 0, 16, 0)
    for i in range(16):
        header[54 + 4 * i : 57 + 4 * i] = bytes([i * 16] * 3)
    out["rle4-past-row.bmp"] = bytes(header) + pixels
    # Nothing, text, and a truncated PGM.
    out["empty.pgm"] = b""
    out["text.png"] = b"not an image at all\n"
    out["cut.pgm"] = b"P5 8 8 255\n" + bytes(20)
    for name, data in out.items():
        (folder / name).write_bytes(data)
    return [folder / "one.jpg", folder / "small.jpg"] + [folder / n for n in out]


def corpus_files(source_dir):
    files = []
    for top in ("fuzz/corpus", "fuzz/regressions"):
        for path in sorted((source_dir / top).rglob("*")):
            if path.is_file() and not path.name.startswith("."):
                files.append(path)
    return files


def shared_files(source_dir):
    folder = pathlib.Path(os.environ.get("ZORV_DATA_DIR") or source_dir.parent / "shared/data")
    files = []
    for sub in ("realprints", "wsq", "an2"):
        if (folder / sub).is_dir():
            files += sorted(p for p in (folder / sub).iterdir()
                            if p.is_file() and p.suffix.lower() != ".md")
    return files


@pytest.fixture(scope="module")
def file_sets(tmp_path_factory, source_dir, conformance, tool_formats):
    folder, names = conformance
    hostile = tmp_path_factory.mktemp("hostile")
    sets = {
        "fuzz corpora": corpus_files(source_dir),
        "hostile": hostile_files(hostile),
        "conformance": [folder / n for n in names],
        "tool fixtures": sorted(tool_formats.iterdir()),
        "shared data": shared_files(source_dir),
    }
    return {k: [str(p) for p in v] for k, v in sets.items()}


SETS = ["fuzz corpora", "hostile", "conformance", "tool fixtures", "shared data"]


@pytest.mark.parametrize("which", SETS)
def test_files_give_the_tools_csv(tool, file_sets, which):
    files = file_sets[which]
    if not files:
        pytest.skip(f"no {which} here")
    for options, kwargs in (([], {}), (["--rows", "top-down", "--threshold", "120"],
                                       {"rows": "top-down", "threshold": 120})):
        expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", *options, *files], "/")
        assert zorv.columns.to_csv_text(zorv.measure_files(files, jobs=4, **kwargs)) == expected
        by_bytes = [m for f in files
                    for m in zorv.measure_bytes(pathlib.Path(f).read_bytes(), f, **kwargs)]
        assert zorv.columns.to_csv_text(by_bytes) == expected


def test_hostile_files_are_refused_as_the_tool_refuses_them(tool, file_sets):
    rows = {os.path.basename(m.file): m for m in zorv.measure_files(file_sets["hostile"])}
    assert rows["claims-10000.jpg"].status == "error"
    assert rows["rle4-past-row.bmp"].status == "error"
    assert rows["no-palette.png"].status == "error"
    for m in rows.values():
        assert not re.search(r"0x[0-9a-f]{6}", m.reason) and "\n" not in m.reason, m


def test_dask_gives_the_same_csv(tool, file_sets, tmp_path):
    pytest.importorskip("distributed")
    import subprocess
    import sys

    files = [f for name in SETS for f in file_sets[name]]
    expected = run_tool(tool, ["measure", "--format", "csv", "--quiet", *files], "/")
    listed = tmp_path / "files.txt"
    listed.write_text("\n".join(files) + "\n")
    out = tmp_path / "out.csv"
    done = subprocess.run([sys.executable, "-m", "zorv.dask", "--from-file", str(listed), "-o",
                           str(out), "--workers", "2", "-q"], capture_output=True, text=True,
                          timeout=300)
    assert done.returncode == 1, done.stderr  # some files are refused
    assert out.read_bytes().decode() == expected


# --- inputs that cannot be read at all -----------------------------------------

def _unreadable_inputs(folder):
    """(name, the paths named, the reason of the last row, the skip line or
    None): paths the tool's listing or its reading refuses, each with the
    tool's reason."""
    good = folder / "good.pgm"
    good.write_bytes(b"P5 2 1 255\n" + bytes([10, 200]))
    (folder / "loop-a.pgm").symlink_to("loop-b.pgm")
    (folder / "loop-b.pgm").symlink_to("loop-a.pgm")
    fifos = folder / "fifos"
    fifos.mkdir()
    (fifos / "a.pgm").write_bytes(good.read_bytes())
    os.mkfifo(fifos / "b.png")
    os.mkfifo(folder / "named.pgm")
    return [
        ("link loop named", [good, folder / "loop-a.pgm"], "too many levels of symbolic links",
         None),
        ("missing file", [good, folder / "gone.pgm"], "no such file or folder", None),
        ("file taken for a folder", [good / "x.pgm"], "no such file or folder", None),
        ("FIFO named", [folder / "named.pgm"], "a FIFO, not an image file", None),
        ("FIFO in a folder", [fifos], "", "1 file skipped in folders: 1 a FIFO"),
    ]


def _tool_run(tool, names, cwd, prefix=()):
    done = subprocess.run([*prefix, str(tool), "measure", "--format", "csv", *map(str, names)],
                          cwd=cwd, capture_output=True, timeout=60)
    return done.stdout.decode("utf-8"), done.stderr.decode("utf-8")


def test_unreadable_inputs_give_the_tools_rows_and_reasons(tool, tmp_path):
    for case, names, reason, skip_line in _unreadable_inputs(tmp_path):
        expected, err = _tool_run(tool, names, tmp_path)
        assert parse_csv(expected)[-1]["reason"] == reason, (case, expected)
        skipped = zorv.batch.SkipCounts()
        items = zorv.expand_inputs(names, skipped=skipped)
        rows = zorv.batch.measure_item_rows(items)
        assert zorv.columns.to_csv_text([m for group in rows for m in group]) == expected, case
        assert zorv.columns.to_csv_text(zorv.measure_files(names, jobs=2)) == expected, case
        if skip_line:
            assert f"zorv: {skip_line}\n" in err, (case, err)
            assert skipped.line() == skip_line, case
        else:
            assert "skipped in folders" not in err and not skipped, case


def test_unreadable_inputs_give_the_tools_rows_on_dask(tool, tmp_path):
    pytest.importorskip("distributed")
    cases = _unreadable_inputs(tmp_path)
    names = [str(n) for _, paths, _, _ in cases for n in paths]
    expected, _ = _tool_run(tool, names, tmp_path)
    out = tmp_path / "out.csv"
    done = subprocess.run([sys.executable, "-m", "zorv.dask", *names, "-o", str(out),
                           "--workers", "1", "-q"], capture_output=True, text=True, timeout=300)
    assert done.returncode == 1, done.stderr
    assert out.read_bytes().decode() == expected


_NOBODY = ("setpriv", "--reuid=65534", "--regid=65534", "--clear-groups")

_READ_AS_PYTHON = """
import sys, zorv
print(zorv.columns.to_csv_text(zorv.measure_files(sys.argv[1:])), end="")
"""


def test_permission_denied_is_the_tools_reason(tool):
    # Root reads a file of mode 000 anyway: then both run as nobody.
    prefix = ()
    if os.geteuid() == 0:
        if not shutil.which("setpriv"):
            pytest.skip("root reads any file, and setpriv is absent to run as nobody")
        prefix = _NOBODY
    folder = pathlib.Path(tempfile.mkdtemp(prefix="zorv-denied-"))
    try:
        folder.chmod(0o755)
        secret = folder / "secret.pgm"
        secret.write_bytes(b"P5 2 1 255\n" + bytes([10, 200]))
        secret.chmod(0)
        probe = subprocess.run([*prefix, "cat", str(secret)], capture_output=True)
        if probe.returncode == 0:
            pytest.skip("this user reads a file of mode 000 anyway")
        expected, _ = _tool_run(tool, [secret], folder, prefix)
        assert expected.endswith(",error,,permission denied\r\n"), expected
        done = subprocess.run([*prefix, sys.executable, "-c", _READ_AS_PYTHON, str(secret)],
                              capture_output=True, timeout=60)
        assert done.returncode == 0, done.stderr.decode(errors="replace")
        assert done.stdout.decode("utf-8") == expected
    finally:
        shutil.rmtree(folder, ignore_errors=True)
