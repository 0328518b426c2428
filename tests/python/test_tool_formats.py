"""WSQ files and ANSI/NIST-ITL transactions through the readers library: the
rows equal `zorv measure --format csv` (names, finger positions and the
tool's error rows included), the pictures are the tool's `zorv gray`
pixels, and no tool or subprocess is involved."""

import shutil
import subprocess

import pytest

import zorv
from conftest import parse_csv, run_tool


def tool_csv(tool, args, cwd="/"):
    return run_tool(tool, ["measure", "--format", "csv", "--quiet", *args], cwd)


def tool_gray(tool, name, tmp_path):
    out = tmp_path / "gray.pgm"
    subprocess.run([str(tool), "gray", "-o", str(out), "--", name], check=True)
    return zorv.read_image(out)


@pytest.mark.parametrize("options,kwargs", [
    ([], {}),
    (["--rows", "top-down"], {"rows": "top-down"}),
    (["--threshold", "140"], {"threshold": 140}),
])
def test_generated_files_give_the_tools_rows(tool, tool_formats, options, kwargs):
    expected = tool_csv(tool, [*options, str(tool_formats)])
    ours = zorv.measure_files([tool_formats], **kwargs)
    assert [m.file for m in ours] == [str(tool_formats / n) for n in (
        "print.wsq", "prints.an2#1", "prints.an2#2", "prints.an2#1@5", "prints.an2#6")]
    assert [m.finger_position for m in ours] == [None, 2, 7, 12, 3]
    assert zorv.columns.to_csv_text(ours) == expected


def test_pictures_are_the_tools_gray_pixels(tool, tool_formats, tmp_path):
    wsq = tool_formats / "print.wsq"
    image = zorv.read_image(wsq)
    assert image.shape == (140, 150)
    assert (image == tool_gray(tool, str(wsq), tmp_path)).all()
    an2 = tool_formats / "prints.an2"
    # decode_images (bytes) yields the records before the broken one, then
    # raises naming it; read_images (a path) raises as a TIFF's broken page does.
    seen = []
    with pytest.raises(zorv.ImageError) as broken:
        for part, picture in zorv.decode_images(an2.read_bytes()):
            seen.append(part)
            assert (picture == tool_gray(tool, f"{an2}{part}", tmp_path)).all(), part
    assert seen == ["#1", "#2", "#1@5"]
    assert broken.value.part == "#6"
    assert str(broken.value) == "record 6 (Type-14): not a PNG file"
    with pytest.raises(zorv.ImageError):
        zorv.read_images(an2)
    assert (zorv.read_image(an2) == tool_gray(tool, f"{an2}#1", tmp_path)).all()


def test_names_that_look_like_options_are_files(tool, tool_formats, tmp_path, monkeypatch):
    shutil.copy(tool_formats / "print.wsq", tmp_path / "-o.wsq")
    shutil.copy(tool_formats / "prints.an2", tmp_path / "-")
    monkeypatch.chdir(tmp_path)
    expected = parse_csv(tool_csv(tool, ["./-o.wsq", "./-"], tmp_path))
    ours = parse_csv(zorv.columns.to_csv_text(zorv.measure_files(["-o.wsq", "-"])))
    assert [r["file"] for r in ours] == ["-o.wsq", "-#1", "-#2", "-#1@5", "-#6"]
    assert [r["file"] for r in expected] == ["./" + r["file"] for r in ours]
    assert [{**r, "file": ""} for r in ours] == [{**r, "file": ""} for r in expected]


def test_the_tools_reason_is_the_rows(tool, tool_formats, tmp_path):
    cut = tmp_path / "cut.wsq"
    cut.write_bytes((tool_formats / "print.wsq").read_bytes()[:300])
    [theirs] = parse_csv(tool_csv(tool, [str(cut)]))
    [ours] = zorv.measure_files([cut])
    assert ours.status == "error" and theirs["status"] == "error"
    assert ours.reason == theirs["reason"] and ours.reason


def test_no_tool_and_no_subprocess_is_needed(tool, tool_formats, monkeypatch):
    """The package reads every format through the readers library: without
    any zorv on the way, and with subprocesses forbidden, the rows are the
    same."""
    expected = tool_csv(tool, [str(tool_formats)])
    monkeypatch.delenv("ZORV_TOOL")
    monkeypatch.setenv("PATH", "/nonexistent")

    def refuse(*args, **kwargs):
        raise AssertionError("a subprocess was started")

    monkeypatch.setattr(subprocess, "Popen", refuse)
    assert zorv.columns.to_csv_text(zorv.measure_files([tool_formats])) == expected
    assert zorv.read_image(tool_formats / "print.wsq").shape == (140, 150)


@pytest.mark.parametrize("folder", ["an2", "wsq"])
def test_real_files_give_the_tools_rows(tool, shared_data, folder):
    expected = tool_csv(tool, [str(shared_data / folder)])
    ours = zorv.columns.to_csv_text(zorv.measure_files([shared_data / folder]))
    assert ours == expected
    rows = expected.count("\r\n") - 1
    assert rows >= 10 and expected.count(",ok,") == rows
