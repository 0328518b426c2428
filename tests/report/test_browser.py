"""The report in a real browser: headless Chromium loads index.html from disk,
runs its scripts, and the DOM it dumps shows no script error, every picture
loaded and the table in the order the address asked for; in a 1,280 x 800
window the verdict is above the fold, no table is wider than the window, and
every count the page shows is the CSV's."""

import csv
import json
import os
import pathlib
import shutil
import subprocess
import tempfile

import pytest

from conftest import ROOT
from pagetools import Page
from generated_rows import write_rows
from test_report import CONFORMANCE, ODD_NAMES, odd_csv, zorv_tool
from zorv.report import build_report

CHROMIUM = os.environ.get("ZORV_CHROMIUM") or shutil.which("chromium") or shutil.which(
    "chromium-browser")
REALPRINTS = pathlib.Path(os.environ.get("ZORV_REALPRINTS") or ROOT.parent / "shared" / "data"
                          / "realprints")
# Every real print: the captures, the WSQ files and the transactions.
DATA = pathlib.Path(os.environ.get("ZORV_DATA_DIR") or ROOT.parent / "shared" / "data")
pytestmark = pytest.mark.skipif(
    CHROMIUM is None, reason="Chromium is not installed (Debian package chromium; "
    "or set ZORV_CHROMIUM): the report's browser tests are skipped")


# Screenshots land here too when set (for the README's picture).
SHOTS = os.environ.get("ZORV_REPORT_SCREENSHOTS")

# Appended to a copy of the page: measures its layout once it is loaded and
# leaves the figures in <html data-layout>, for --dump-dom to carry out.
MEASURE = """<script>
window.addEventListener('load', function () {
  var width = window.innerWidth, out = { width: width, height: window.innerHeight,
    scrollWidth: document.documentElement.scrollWidth, tables: [], legend: {}, plots: {} };
  document.querySelectorAll('table').forEach(function (table) {
    var box = table.getBoundingClientRect();
    out.tables.push({ id: table.id, left: box.left, right: box.right });
  });
  out.line = document.getElementById('verdict-line').getBoundingClientRect().bottom;
  var bar = document.querySelector('.verdict-bar');
  out.bar = bar ? bar.getBoundingClientRect().bottom : null;
  out.segments = bar ? bar.children.length : 0;
  document.querySelectorAll('.verdict-legend li').forEach(function (item) {
    out.legend[item.id] = Number(item.getAttribute('data-count'));
  });
  document.querySelectorAll('figure[data-not-scored]').forEach(function (figure) {
    out.plots[figure.id] = Number(figure.getAttribute('data-not-scored'));
  });
  document.documentElement.setAttribute('data-layout', JSON.stringify(out));
});
</script>"""


def chromium(index, fragment="", screenshot=None, window="1280,2000"):
    """Loads the page; returns the DOM after the scripts ran (Page)."""
    with tempfile.TemporaryDirectory() as profile:
        arguments = [CHROMIUM, "--headless", "--disable-gpu", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", f"--user-data-dir={profile}", "--hide-scrollbars",
                     "--virtual-time-budget=10000", f"--window-size={window}"]
        if os.geteuid() == 0:
            arguments.append("--no-sandbox")  # Chromium refuses to run as root otherwise
        url = pathlib.Path(index).as_uri() + fragment
        if screenshot:
            done = subprocess.run([*arguments, f"--screenshot={screenshot}", url],
                                  capture_output=True, timeout=120, check=False)
            assert done.returncode == 0, done.stderr.decode(errors="replace")
            if SHOTS:
                shutil.copyfile(screenshot, pathlib.Path(SHOTS) / pathlib.Path(screenshot).name)
        done = subprocess.run([*arguments, "--dump-dom", url], capture_output=True, timeout=120,
                              check=False)
    assert done.returncode == 0, done.stderr.decode(errors="replace")
    page = Page(done.stdout.decode("utf-8"))
    assert page.problems == []
    return page


def loaded(page, pictures):
    """The attributes the page's watcher set on <html>."""
    root = page.root_attributes
    assert root.get("data-ready") == "yes", "the page's load handler did not run"
    assert root.get("data-errors") == "0", page.texts.get("page-errors")
    assert root.get("data-images") == f"{pictures}/{pictures}"


def test_conformance_report_sorted_on_request(tmp_path):
    index = build_report(str(CONFORMANCE), str(tmp_path / "report"))
    screenshot = tmp_path / "shot.png"
    page = chromium(index, "#sort=-ring_score", screenshot=screenshot)
    loaded(page, 7)
    scores = [int(cell) for cell in page.column("all-table", "ring_score")]
    assert len(scores) == 32 and scores == sorted(scores, reverse=True)
    assert page.texts["all-shown"] == "32 of 32 rows shown"
    assert screenshot.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
    assert screenshot.stat().st_size > 20_000  # a page, not a blank frame

    # Empty cells go last in both directions; equal values keep the CSV order.
    page = chromium(index, "#sort=offset_x")
    offsets = page.column("all-table", "offset_x")
    assert offsets[-5:] == [""] * 5
    assert [int(cell) for cell in offsets[:-5]] == sorted(int(cell) for cell in offsets[:-5])
    page = chromium(index, "#sort=-coverage&status=no_dark_pixel")
    assert page.column("all-table", "file") == [
        "empty-quiet-256.pgm", "flat-50-256.pgm", "flat-128-64.pgm", "flat-255-40x30.pgm",
        "one-by-one.pgm"]


def test_odd_names_shown_as_text(tmp_path):
    odd_csv(tmp_path / "odd.csv")
    index = build_report(str(tmp_path / "odd.csv"), str(tmp_path / "report"))
    page = chromium(index, "#sort=file")
    loaded(page, 7)
    names = page.column("all-table", "file")
    assert sorted(names) == names
    assert set(ODD_NAMES) <= set(names)
    # Only the page's own scripts: no name became markup.
    assert len(page.scripts) == 3
    page = chromium(index, "#q=%3Cscript")
    assert page.column("all-table", "file") == ["<script>alert(1)</script>.pgm"]


@pytest.mark.skipif(not DATA.is_dir(), reason=f"no real prints in {DATA}")
@pytest.mark.skipif(zorv_tool() is None, reason="the zorv tool is not built (set ZORV_TOOL)")
def test_real_prints_with_pictures(tmp_path):
    tool = zorv_tool()
    measured = subprocess.run([tool, "measure", "-r", "--format", "csv", "--details", "-q", "."],
                              capture_output=True, check=False, cwd=DATA)
    assert measured.returncode == 0, measured.stderr
    (tmp_path / "real.csv").write_bytes(measured.stdout)
    index = build_report(str(tmp_path / "real.csv"), str(tmp_path / "report"),
                         images=str(DATA), tool=tool, worst=10)
    page = chromium(index)
    rows = len(measured.stdout.splitlines()) - 1
    assert page.texts["count-files"].startswith(f"{rows}")
    # Seven plots, and print, mask and spectrum of every print in the tables.
    shown = sum(len(page.column(table, "file")) for table in (
        "not-scored-table", "lowest-scored-table", "worst-coverage-table"))
    loaded(page, 7 + 3 * shown)
    check_layout(index, tmp_path / "real.csv", tmp_path / "real-1280x800.png")


def expected_counts(csv_path):
    """The verdict of every row, counted from the CSV itself."""
    counts = dict.fromkeys(["scored", "saturated", "no-band", "flat", "no-dark-pixel",
                            "unreadable"], 0)
    with open(csv_path, newline="", encoding="utf-8") as handle:
        for row in csv.DictReader(handle):
            if row["status"] == "error":
                counts["unreadable"] += 1
            elif row["status"] == "no_dark_pixel":
                counts["no-dark-pixel"] += 1
            elif row["ring_status"] == "scored":
                counts["scored"] += 1
            elif 2 * int(row["saturated_samples"]) >= 45 * 360:
                counts["saturated"] += 1
            else:
                counts["no-band" if row["ring_status"] == "no_peak" else "flat"] += 1
    return counts


def check_layout(index, csv_path, screenshot):
    """At 1,280 x 800: the verdict above the fold, no table or page wider
    than the window, the verdict's counts and the plots' not-scored prints
    those of the CSV."""
    folder = pathlib.Path(index).parent
    text = pathlib.Path(index).read_text(encoding="utf-8")
    measured = folder / "measured.html"
    measured.write_text(text.replace("</body>", MEASURE + "</body>"), encoding="utf-8")
    page = chromium(measured, window="1280,800", screenshot=screenshot)
    layout = json.loads(page.root_attributes["data-layout"])
    # Headless Chromium may give the page less than the window's height; the
    # fold is the window's (the screenshot's) 800 pixels.
    assert layout["width"] == 1280
    assert layout["scrollWidth"] <= 1280, "the page scrolls sideways"
    for table in layout["tables"]:
        assert table["left"] >= 0 and table["right"] <= 1280, table
    assert layout["line"] < 800 and layout["bar"] < 800, "the verdict is below the fold"
    counts = expected_counts(csv_path)
    assert {key.removeprefix("verdict-"): value for key, value in layout["legend"].items()} \
        == counts
    assert layout["segments"] == sum(1 for value in counts.values() if value)
    not_scored = counts["saturated"] + counts["no-band"] + counts["flat"]
    assert layout["plots"] == {"plot-ring_score": not_scored,
                               "plot-coverage_ring_score": not_scored}
    assert screenshot.stat().st_size > 20_000


@pytest.mark.parametrize("rows", [100_000])
def test_generated_rows_fit_the_window(tmp_path, rows):
    write_rows(tmp_path / "many.csv", rows)
    index = build_report(str(tmp_path / "many.csv"), str(tmp_path / "report"))
    page = chromium(index)
    loaded(page, 7)
    assert page.texts["count-files"].startswith(f"{rows:,}")
    assert "all-table" not in page.tables  # above the limit the CSV stands in
    check_layout(index, tmp_path / "many.csv", tmp_path / "generated-1280x800.png")


def test_small_report_fits_the_window(tmp_path):
    from test_report import details_csv
    details_csv(tmp_path / "d.csv")
    index = build_report(str(tmp_path / "d.csv"), str(tmp_path / "report"))
    check_layout(index, tmp_path / "d.csv", tmp_path / "small-1280x800.png")
