"""The report page read back: counts, order of the worst prints, escaping,
the size limit of the full table, bad input and the pictures of --images."""

import csv
import io
import json
import os
import pathlib
import re
import shutil
import subprocess

import pytest

from pagetools import Page
from zorv.report import TABLE_LIMIT, build_report
from zorv.report.__main__ import main

# The 32 prints of the conformance set as it stood when these counts were
# taken; a copy, so that the set can grow without changing them.
CONFORMANCE = pathlib.Path(__file__).resolve().parent / "prints.csv"
BASIC = ["file", "width", "height", "threshold", "coverage", "offset_x", "offset_y", "mean",
         "variance", "ring_score", "status", "reason"]


def report(tmp_path, csv_path, **options):
    out = tmp_path / "report"
    index = build_report(str(csv_path), str(out), **options)
    page = Page(pathlib.Path(index).read_text(encoding="utf-8"))
    assert page.problems == []
    for src in page.images:
        assert (out / src).is_file(), src
    # Nothing is fetched at view time: every address is a file beside the page
    # or a place in it.
    for address in page.images + page.links:
        assert not re.match(r"[a-zA-Z][a-zA-Z0-9+.-]*:|//", address), address
    return page


def write_csv(path, header, rows):
    with open(path, "w", newline="", encoding="utf-8") as handle:
        writer = csv.writer(handle, lineterminator="\r\n")
        writer.writerow(header)
        writer.writerows(rows)


def without_details(tmp_path):
    with open(CONFORMANCE, newline="") as handle:
        rows = list(csv.DictReader(handle))
    path = tmp_path / "basic.csv"
    write_csv(path, BASIC, [[row[name] for name in BASIC] for row in rows])
    return path


def zorv_tool():
    """The tool CTest passes in $ZORV_TOOL, else the first on PATH."""
    tool = os.environ.get("ZORV_TOOL") or shutil.which("zorv")
    return tool if tool and os.access(tool, os.X_OK) else None


def test_conformance_counts(tmp_path):
    page = report(tmp_path, CONFORMANCE)
    assert page.texts["count-files"].startswith("32")
    assert page.texts["count-ok"].startswith("27 (84.4 %)")
    assert page.texts["count-no_dark_pixel"].startswith("5 (15.6 %)")
    assert page.texts["count-error"].startswith("0 ")
    ring = {row[0]: row[1] for row in page.tables["ring-table"][1:]}
    assert ring == {"scored": "30 (93.8 %)", "no_dip": "0 (0.0 %)", "no_peak": "2 (6.2 %)"}
    assert "error-table" not in page.tables
    reasons = page.tables["reason-table"][1:]
    assert [row[:3] for row in reasons] == [
        ["no_dark_pixel", "no pixel at or below threshold 0", "5"]]
    measures = {row[0]: row[2:] for row in page.tables["measure-table"][1:]}
    assert measures["coverage"] == ["32", "0", "41.5", "100"]
    # Scored by the ring measure: the prints with a dark pixel it scored.
    assert measures["ring score (scored prints)"] == ["25", "-6", "10389", "161247"]
    assert "all-table" in page.tables
    assert page.texts["verdict-line"] == (
        "32 prints: 25 (78.1 %) scored by the ring measure; 2 (6.2 %) not scored (2 (6.2 %) "
        "no band stands out); 5 (15.6 %) with no dark pixel; 0 (0.0 %) could not be read.")
    # Made before saturated_samples: the page says the cause may be saturation.
    assert "no saturated_samples column" in page.texts["verdict"]
    assert "no crop_width and crop_height" in page.texts["summary"]


def test_conformance_worst_order(tmp_path):
    page = report(tmp_path, CONFORMANCE, worst=10)
    # The two rejections (no_peak, in file order) with their cause under them.
    assert page.column("not-scored-table", "file") == [
        "single-pixel-256.pgm", "stripes-256-p11.pgm"]
    assert page.column("not-scored-table", "ring measure") == [
        "not scored: no band stands out (-2)"] * 2
    assert page.notes("not-scored-table") == {
        "1": "no band of ridge spacing stands out", "2": "no band of ridge spacing stands out"}
    # Then the lowest scores; a print with no dark pixel is not among them.
    assert page.column("lowest-scored-table", "file") == [
        "tiny-3x2.pgm", "flat-0-256.pgm", "stripes-130x260-p8.pgm", "one-column-1x7.pgm",
        "one-row-5x1.pgm", "two-level-7x5.pgm", "two-level-256.pgm", "stripes-256-p6.pgm",
        "empty-256-s14.pgm", "single-pixel-9x9.pgm"]
    assert page.column("worst-coverage-table", "file") == [
        "empty-quiet-256.pgm", "flat-50-256.pgm", "flat-128-64.pgm", "flat-255-40x30.pgm",
        "single-pixel-256.pgm", "one-by-one.pgm", "single-pixel-9x9.pgm",
        "print-offcentre-s7.pgm", "one-column-1x7.pgm", "print-256-s4-p12.pgm"]
    assert page.column("worst-coverage-table", "coverage %")[:8] == ["0"] * 6 + ["1", "28"]
    assert page.notes("worst-coverage-table")["1"] == "no pixel at or below threshold 0"


def details_csv(path):
    """Prints of three crop sizes: 256x256 the largest group, then 512x512,
    then 128x256; rejections saturated and not."""
    header = BASIC[:-1] + ["low_max", "trough", "peak_sum", "peak_radius", "ring_status",
                           "saturated_samples", "low_saturated", "crop_width", "crop_height",
                           "finger_position", "reason"]
    rows = []

    def add(name, size, crop, score, ring, saturated, status="ok"):
        dark = status == "ok"
        rows.append([name, *size, 150, 60, 1 if dark else "", 2 if dark else "",
                     120 if dark else "", 900 if dark else "", score, status, 91800, 1, 2, 20,
                     ring, saturated, 1, *crop, "", "" if dark else "no pixel at or below"])

    for at, score in enumerate([900, 40, 700, 5000]):
        add(f"small-{at}.pgm", (256, 300), (256, 256), score, "scored", 100)
    add("small-clipped.pgm", (256, 300), (256, 256), -2, "no_peak", 8100)
    add("small-blank.pgm", (256, 300), (256, 256), 0, "scored", 0, "no_dark_pixel")
    for at, score in enumerate([30000, 20000]):
        add(f"card-{at}.pgm", (800, 750), (512, 512), score, "scored", 15000)
    add("card-clipped.pgm", (800, 750), (512, 512), -1, "no_dip", 15800)
    add("card-flat.pgm", (800, 750), (512, 512), -1, "no_dip", 8099)
    add("swipe.pgm", (152, 309), (128, 256), -2, "no_peak", 10)
    add("swipe-ok.pgm", (152, 309), (128, 256), 3, "scored", 10)
    rows.append(["gone.pgm"] + [""] * 9 + ["error"] + [""] * 10 + ["no such file"])
    write_csv(path, header, rows)


def test_verdict_causes_and_crop_groups(tmp_path):
    details_csv(tmp_path / "d.csv")
    page = report(tmp_path, tmp_path / "d.csv", worst=2)
    assert page.texts["verdict-line"] == (
        "13 prints: 7 (53.8 %) scored by the ring measure; 4 (30.8 %) not scored (2 (15.4 %) "
        "spectrum saturated, 1 (7.7 %) no band stands out, 1 (7.7 %) flat spectrum); "
        "1 (7.7 %) with no dark pixel; 1 (7.7 %) could not be read.")
    # Largest group first, each with its scores and causes.
    crops = [row[:5] for row in page.tables["crop-table"][1:]]
    assert crops == [["256×256", "6", "4", "1", "1 spectrum saturated"],
                     ["512×512", "4", "2", "2", "1 spectrum saturated, 1 flat spectrum"],
                     ["128×256", "2", "1", "1", "1 no band stands out"]]
    # Not scored: by group, then by cause; at most --worst rows in all.
    assert page.column("not-scored-table", "file") == ["small-clipped.pgm", "card-clipped.pgm"]
    assert page.notes("not-scored-table")["1"].startswith(
        "spectrum saturated: the ring measure cannot separate its rings (high-contrast print)")
    groups = [row[0] for row in page.tables["not-scored-table"][1:] if len(row) == 1]
    assert groups == ["crop 256×256: 1 shown", "crop 512×512: 1 shown"]
    # The lowest scores of each crop size, each group apart.
    assert page.column("lowest-scored-table", "file") == [
        "small-1.pgm", "small-2.pgm", "card-1.pgm", "card-0.pgm", "swipe-ok.pgm"]
    assert page.column("lowest-scored-table", "ring samples at 255") == [
        "1 %", "1 %", "93 %", "93 %", "0 %"]


def test_without_details_scores_in_plain_order(tmp_path):
    page = report(tmp_path, without_details(tmp_path), worst=4)
    assert "ring-table" not in page.tables
    assert "no ring_status column" in page.texts["summary"]
    # Without ring_status a -2 may be a rejection or a score: such prints are
    # set apart, and the statistics leave out every -1 and -2.
    assert page.column("not-scored-table", "file") == [
        "single-pixel-256.pgm", "stripes-256-p11.pgm"]
    assert page.column("not-scored-table", "ring measure") == [
        "-1 or -2: rejected or scored?"] * 2
    assert page.column("lowest-scored-table", "file") == [
        "tiny-3x2.pgm", "flat-0-256.pgm", "stripes-130x260-p8.pgm", "one-column-1x7.pgm"]
    measures = {row[0]: row[2:] for row in page.tables["measure-table"][1:]}
    assert measures["ring score (scored prints)"][0] == "25"
    assert "a rejection or a score" in page.texts["verdict-line"]


ODD_NAMES = [
    "comma, in name.pgm",
    'quote " in name.pgm',
    "<script>alert(1)</script>.pgm",
    "naïve-指紋-ß.pgm",
    "it's & <b>bold</b>.png",
    "</script><!-- x.tif",
]


def odd_csv(path):
    header = BASIC[:-1] + ["ring_status", "operator", "finger_position", "reason"]
    rows = []
    for at, name in enumerate(ODD_NAMES):
        rows.append([name, 256, 256, 150 + at, 40 - at, at, -at, 120, 1800, 1000 * at - 2, "ok",
                     "scored" if at else "no_peak", "<i>op</i>", "", ""])
    rows.append(["error \"one\".pgm", "", "", "", "", "", "", "", "", "", "error", "", "x", "",
                 "unknown file format (not <PGM>)"])
    rows.append(["x.an2#3", 500, 500, 120, 0, "", "", "", "", 0, "no_dark_pixel", "scored", "",
                 "2", "no pixel at or below threshold 0"])
    rows.append(["broken,\nline.bmp", "", "", "", "", "", "", "", "", "", "error", "", "", "",
                 "unknown file format (not <PGM>)"])
    write_csv(path, header, rows)
    # A file name that is not UTF-8, as a Linux path may be.
    with open(path, "ab") as handle:
        handle.write(b"bad-\xff\xfe.pgm,4,4,10,5,0,0,9,1,7,ok,scored,,,\r\n")
    return header, rows


def test_odd_names_are_escaped(tmp_path):
    odd_csv(tmp_path / "odd.csv")
    page = report(tmp_path, tmp_path / "odd.csv", worst=20)
    # The page's own three scripts and nothing else.
    assert [attrs for attrs, _ in page.scripts] == [
        {}, {"id": "rows", "type": "application/json"}, {}]
    shown = [*ODD_NAMES, "x.an2#3 finger 2", "bad-\ufffd\ufffd.pgm"]
    assert sorted(page.column("worst-coverage-table", "file")) == sorted(shown)
    data = json.loads(page.scripts[1][1])
    assert [row[0] for row in data["rows"]] == [
        *ODD_NAMES, 'error "one".pgm', "x.an2#3", "broken,\nline.bmp", "bad-\ufffd\ufffd.pgm"]
    assert data["columns"][-3:] == ["operator", "finger_position", "reason"]
    assert data["rows"][6][3] is None and data["rows"][6][-1] == "unknown file format (not <PGM>)"
    assert page.texts["count-error"].startswith("2 ")
    reasons = page.tables["error-table"]
    assert reasons[1][:3] == ["error", "unknown file format (not <PGM>)", "2"]
    assert reasons[1][3] == 'error "one".pgm\nbroken,\nline.bmp'


@pytest.mark.parametrize("extra", [0, 1])
def test_full_table_only_up_to_the_limit(tmp_path, extra):
    rows = [[f"p{at}.pgm", 8, 8, 100, at % 101, 0, 0, 90, 10, at, "ok", ""]
            for at in range(TABLE_LIMIT + extra)]
    write_csv(tmp_path / "many.csv", BASIC, rows)
    page = report(tmp_path, tmp_path / "many.csv")
    assert ("all-table" in page.tables) == (extra == 0)
    assert "results.csv" in page.links
    assert (tmp_path / "report" / "results.csv").read_bytes() == \
        (tmp_path / "many.csv").read_bytes()


BAD_CSVS = [
    ("empty", "", "empty file"),
    ("no ring_score", "file,width,height,threshold,coverage,offset_x,offset_y,mean,variance,"
     "status,reason\r\n", "no column ring_score"),
    ("short row", ",".join(BASIC) + "\r\na.pgm,1,1,1,1,0,0,1,0,1,ok,\r\nb.pgm,1,1\r\n",
     "bad.csv:3: 3 cells, the header has 12"),
    ("text in a number", ",".join(BASIC) + "\r\na.pgm,1,1,x1,1,0,0,1,0,1,ok,\r\n",
     "bad.csv:2: threshold is not an integer: 'x1'"),
    ("column twice", ",".join(BASIC + ["status"]) + "\r\n", "column status appears twice"),
    ("not a csv", ",".join(BASIC) + '\r\n"a.pgm"x,1,1,1,1,0,0,1,0,1,ok,\r\n', "not a valid CSV"),
]


@pytest.mark.parametrize("name,text,message", BAD_CSVS, ids=[case[0] for case in BAD_CSVS])
def test_bad_csv_is_refused(tmp_path, capsys, name, text, message):
    (tmp_path / "bad.csv").write_text(text, encoding="utf-8")
    assert main([str(tmp_path / "bad.csv"), "-o", str(tmp_path / "out")]) == 2
    assert message in capsys.readouterr().err
    assert not (tmp_path / "out" / "index.html").exists()


def test_missing_csv_and_bad_worst(tmp_path, capsys):
    assert main([str(tmp_path / "none.csv"), "-o", str(tmp_path / "out")]) == 2
    assert "none.csv: No such file" in capsys.readouterr().err
    with pytest.raises(SystemExit):
        main([str(CONFORMANCE), "-o", str(tmp_path / "out"), "--worst", "-1"])


def test_images_need_the_tool(tmp_path, capsys, monkeypatch):
    monkeypatch.setenv("ZORV_TOOL", str(tmp_path / "no-zorv"))
    monkeypatch.setenv("PATH", str(tmp_path))
    assert main([str(CONFORMANCE), "-o", str(tmp_path / "out"), "--images", "."]) == 2
    error = capsys.readouterr().err
    assert "$ZORV_TOOL" in error and "--zorv PATH" in error


@pytest.mark.skipif(zorv_tool() is None, reason="the zorv tool is not built (set ZORV_TOOL)")
def fixture_writer():
    """zorv_write_fixtures (a WSQ file and a transaction), as CTest passes it."""
    writer = os.environ.get("ZORV_FIXTURE_WRITER")
    if not writer or not os.access(writer, os.X_OK):
        pytest.skip("ZORV_FIXTURE_WRITER (the built zorv_write_fixtures) is not set")
    return writer


def test_images_of_the_worst_prints(tmp_path):
    tool = zorv_tool()
    scans = tmp_path / "scans"
    scans.mkdir()
    names = ["-starts-with-dash.pgm", 'odd, "name" <b>.pgm', "plain.png"]
    for seed, name in enumerate(names, 1):
        subprocess.run([tool, "synth", "--seed", str(seed), "--size", "96x128", "-o",
                        str(scans / name)], check=True)
    # print.wsq and prints.an2, whose records #1, #2, #1@5 decode and #6 not.
    subprocess.run([fixture_writer(), str(scans)], check=True)
    names += ["print.wsq", "prints.an2"]
    measured = subprocess.run([tool, "measure", "--format", "csv", "--details", "-q", "--",
                               *names], cwd=scans, capture_output=True).stdout
    rows = list(csv.reader(io.StringIO(measured.decode())))
    gone = dict(zip(rows[0], rows[1]), file="gone.pgm")  # a print not on disk
    write_csv(tmp_path / "r.csv", rows[0], rows[1:] + [[gone[name] for name in rows[0]]])
    files = [row[0] for row in rows[1:]] + ["gone.pgm"]
    assert files[3:8] == ["print.wsq", "prints.an2#1", "prints.an2#2", "prints.an2#1@5",
                          "prints.an2#6"]
    page = report(tmp_path, tmp_path / "r.csv", images=str(scans), tool=tool)
    tables = ("not-scored-table", "lowest-scored-table", "worst-coverage-table")
    # A transaction's record shows its finger position after the name.
    shown = [re.sub(r" finger [0-9]+\Z", "", name) for table in tables
             for name in page.column(table, "file")]
    pictures = [cell for table in tables for cell in page.column(table, "print · mask · spectrum")]
    assert pictures[shown.index("gone.pgm")].count("no picture: no such file or folder") == 3
    # Every format the tool reads has its three pictures, records included.
    for name, cell in zip(shown, pictures):
        if name != "gone.pgm":
            assert "no picture" not in cell, (name, cell)
    assert {"print.wsq", "prints.an2#1", "prints.an2#2", "prints.an2#1@5"} <= set(shown)
    # The print is the picture the measures saw: the tool's gray pixels.
    from PIL import Image
    for name in ("print.wsq", "prints.an2#1@5", "plain.png"):
        gray = tmp_path / "gray.pgm"
        subprocess.run([tool, "gray", "-o", str(gray), "--", name], cwd=scans, check=True)
        full = tmp_path / "report" / "pictures" / f"row{files.index(name) + 1}-print.png"
        with Image.open(full) as shown_print, Image.open(gray) as expected:
            assert shown_print.mode == "L"
            assert shown_print.tobytes() == expected.tobytes(), name
    # Three thumbnails for each print in each table, each linked to its full
    # size; the undecodable record is no print to rank.
    assert "prints.an2#6" not in shown
    missing = shown.count("gone.pgm")
    assert len(page.images) == 3 * (len(shown) - missing) + 7  # and the seven plots
    for src in page.images:
        if src.endswith("-thumb.png"):
            assert src.replace("-thumb", "") in page.links
    # The thumbnails of masks and spectra are the pictures without their
    # caption: the spectrum's thumbnail has the crop's shape.
    row = files.index("plain.png") + 1
    with Image.open(tmp_path / "report" / "pictures" / f"row{row}-spectrum-thumb.png") as thumb:
        assert thumb.size == (64, 128)  # the 64x128 crop of a 96x128 print, no caption
    with Image.open(tmp_path / "report" / "pictures" / f"row{row}-mask-thumb.png") as thumb:
        assert thumb.size == (96, 128)
    # A report without --images into the same folder leaves no stale picture.
    page = report(tmp_path, tmp_path / "r.csv")
    assert len(page.images) == 7
    assert list((tmp_path / "report" / "pictures").iterdir()) == []


@pytest.mark.parametrize("rows", [[], [["a.pgm"] + [""] * 9 + ["error", "empty file"]]],
                         ids=["header only", "only errors"])
def test_nothing_measured_still_gives_a_page(tmp_path, rows):
    write_csv(tmp_path / "none.csv", BASIC, rows)
    page = report(tmp_path, tmp_path / "none.csv")
    assert len(page.images) == 7  # each plot says it has no values
    assert page.texts["count-error"].startswith(str(len(rows)))
    assert "No print to show." in page.texts["lowest-scored"]
