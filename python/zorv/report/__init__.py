"""An audit report a person can read, from a results CSV of `zorv measure`
(with or without --details) or `python3 -m zorv.dask`.

    python3 -m zorv.report RESULTS.csv -o REPORT_DIR [--images ROOT] [--worst N]

REPORT_DIR/index.html opens from disk in any browser and fetches nothing:
its plots (PNG), the copy of the CSV it links (results.csv) and, with
--images, the pictures of the worst prints lie beside it. The report needs
only the CSV; the zorv tool is run just for the mask and spectrum pictures
of --images. :func:`build_report` does the same from Python.
"""

import os
import shutil

from .page import LOWEST_GROUPS, render_page
from .pictures import ToolNotFoundError, clear_pictures, find_tool, make_pictures
from .plots import draw_plots
from .results import ResultsError, read_results
from .selection import crop_groups, lowest_scored, not_scored, verdicts, worst_by_coverage

__all__ = ["build_report", "ResultsError", "ToolNotFoundError", "TABLE_LIMIT", "DEFAULT_WORST"]

# Up to this many rows the page carries a sortable table of them all.
TABLE_LIMIT = 10_000
DEFAULT_WORST = 25
CSV_COPY = "results.csv"


def build_report(csv_path, directory, images=None, worst=DEFAULT_WORST, tool=None, jobs=None):
    """Writes the report for `csv_path` into `directory` (created if needed;
    files of an earlier report there are replaced) and returns the path of
    its index.html.

    images: folder that the CSV's relative file names start from; when set,
    the prints in the tables get pictures made by the zorv tool (`tool`, else
    $ZORV_TOOL, else `zorv` on PATH). worst: rows of the tables of prints not
    scored and of lowest coverage, and of each crop size's lowest scores (0
    leaves them out). Raises ResultsError for a CSV that is not a
    results CSV and ToolNotFoundError when --images has no tool.
    """
    if worst < 0:
        raise ValueError("worst must be 0 or more")
    tool_path = find_tool(tool) if images is not None else None
    results = read_results(csv_path, row_limit=TABLE_LIMIT)
    os.makedirs(directory, exist_ok=True)

    copy = os.path.join(directory, CSV_COPY)
    if not (os.path.exists(copy) and os.path.samefile(csv_path, copy)):
        shutil.copyfile(csv_path, copy)
    clear_pictures(directory)
    plots = draw_plots(results, directory)
    codes = verdicts(results)
    groups = crop_groups(results)
    unscored = lowest = worst_coverage = None
    if worst:
        unscored = not_scored(results, codes, groups, worst)
        lowest = lowest_scored(results, groups, worst, LOWEST_GROUPS)
        worst_coverage = worst_by_coverage(results, worst)
    pictures = None
    if images is not None:
        rows = [row for table in (unscored, lowest) if table for _, group in table
                for row in group]
        rows += list(worst_coverage if worst_coverage is not None else ())
        pictures = make_pictures(results, rows, images, tool_path, directory, jobs)

    text = render_page(results, codes, groups, plots, unscored, lowest, worst_coverage,
                       pictures, CSV_COPY, os.path.basename(csv_path), TABLE_LIMIT)
    index = os.path.join(directory, "index.html")
    partial = index + ".part"
    with open(partial, "w", encoding="utf-8", newline="\n") as handle:
        handle.write(text)
    os.replace(partial, index)
    return index
