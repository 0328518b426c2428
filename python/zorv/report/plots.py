"""The report's plots: PNG files drawn by matplotlib's Agg backend."""

import os

import matplotlib

matplotlib.use("Agg")  # files only: no display, no GUI toolkit
import matplotlib.pyplot as plt  # noqa: E402  (after the backend is chosen)
import numpy as np  # noqa: E402
from matplotlib.colors import LogNorm  # noqa: E402
from matplotlib.ticker import MaxNLocator  # noqa: E402

from .results import MISSING  # noqa: E402
from .selection import (  # noqa: E402
    AMBIGUOUS, NOT_SCORED, SCORED, VERDICTS, crop_groups, measured, verdicts,
)

# Axis labels of the causes: a word each.
SHORT = {NOT_SCORED[0]: "saturated", NOT_SCORED[1]: "no band", NOT_SCORED[2]: "flat"}
# Colours of the crop groups in the ring-score histogram; the last is "other".
GROUP_COLOURS = ("#3b6ea8", "#e1a33b", "#5aa469", "#b45aa4", "#999999")

# Up to this many points a scatter shows every print; above, a 2-D histogram
# shows how many fall in each cell (a million dots would be one blot).
SCATTER_LIMIT = 20_000
DPI = 100
SIZE = (6.0, 3.8)


class Plot:
    """A plot file; count: prints drawn, not_scored: of them, those the ring
    measure did not score (None where the plot has no place for them)."""
    __slots__ = ("file", "title", "caption", "count", "not_scored")

    def __init__(self, file, title, caption, count, not_scored=None):
        self.file, self.title, self.caption, self.count = file, title, caption, count
        self.not_scored = not_scored


# column, file, title, x label, (low, high, bin width) of integer-aligned bins
# (None: automatic), what the plot shows
HISTOGRAMS = (
    ("threshold", "threshold.png", "Threshold", "threshold (gray level, 0 black .. 255 white)",
     (0, 255, 4),
     "The gray level that separates the dark finger from the light background (PreZorv). "
     "Pixels at or below it count as finger."),
    ("coverage", "coverage.png", "Coverage", "coverage (% of the image)", (0, 100, 2),
     "The share of the image between the first and the last dark pixel of each row "
     "(Zorv1). Low values: little or no finger on the sensor."),
    ("mean", "mean.png", "Gray mean of the finger", "mean (gray level)", (0, 255, 4),
     "The mean gray value of the finger area (Zorv3). Prints with no dark pixel have none."),
    ("variance", "variance.png", "Gray variance of the finger", "variance (gray level²)", None,
     "The variance of the finger area's gray values (Zorv3): low values mean little contrast "
     "between ridges and valleys."),
)


def _figure():
    figure, axes = plt.subplots(figsize=SIZE, dpi=DPI)
    return figure, axes


def _save(figure, directory, name):
    figure.tight_layout()
    figure.savefig(os.path.join(directory, name), dpi=DPI)
    plt.close(figure)


def _nothing(axes, text):
    axes.text(0.5, 0.5, text, ha="center", va="center", transform=axes.transAxes,
              color="#666666")


def _histogram(axes, values, integer_range, x_label):
    if integer_range is not None:
        low, high, width = integer_range
        # Bins of whole values: the measures are integers, so none falls on an edge.
        bins = (np.clip(values, low, high) - low) // width
        counts = np.bincount(bins, minlength=(high - low) // width + 1)
        edges = low - 0.5 + width * np.arange(counts.size + 1)
        axes.stairs(counts, edges, fill=True, color="#3b6ea8")
        axes.set_xlim(low - 0.5, high + 0.5)
    else:
        axes.hist(values, bins=60, color="#3b6ea8")
    axes.yaxis.set_major_locator(MaxNLocator(integer=True))
    axes.set_xlabel(x_label)
    axes.set_ylabel("prints")


def _histogram_file(directory, name, values, integer_range, x_label, title, empty):
    figure, axes = _figure()
    if values.size:
        _histogram(axes, values, integer_range, x_label)
    else:
        _nothing(axes, empty)
        axes.set_xlabel(x_label)
    axes.set_title(title)
    _save(figure, directory, name)


def _whole_edges(values, cells):
    """Bin edges between whole numbers, about `cells` bins: integer data in
    bins of fractional width would leave stripes of empty bins."""
    low, high = int(values.min()), int(values.max())
    width = max(1, -(-(high - low + 1) // cells))
    return low - 0.5 + width * np.arange((high - low) // width + 2)


def density_cells(count):
    """Cells a side of a 2-D histogram of `count` points: enough to show the
    shape, few enough that each cell holds a visible number of points (about
    60 a side at 100,000 points, 28 at 20,000)."""
    return int(min(60, max(10, np.sqrt(count) / 5)))


def _density(figure, axes, x, y, colour="#3b6ea8", bar=None):
    """Scatter, or for many points a 2-D histogram with a log colour scale
    (its colour bar in the axes `bar`, else beside the plot's)."""
    if x.size <= SCATTER_LIMIT:
        axes.scatter(x, y, s=16, alpha=0.6, color=colour, edgecolors="none")
        return "Each dot is one print."
    cells = density_cells(x.size)
    bins = (_whole_edges(x, cells), _whole_edges(y, cells))
    _, _, _, image = axes.hist2d(x, y, bins=bins, cmin=1, norm=LogNorm(), cmap="viridis")
    if bar is not None:
        figure.colorbar(image, cax=bar, label="prints per cell")
    else:
        figure.colorbar(image, ax=axes, label="prints per cell", pad=0.01)
    return (f"The colour shows how many prints fall in each cell (log scale; {cells} cells a "
            "side, chosen from the number of prints).")


def _verdict_style(code):
    for value, _, label, colour in VERDICTS:
        if value == code:
            return label, colour
    raise KeyError(code)


def _not_scored_codes(codes):
    """The verdicts of prints the ring measure did not score that occur."""
    return [code for code in (*NOT_SCORED, AMBIGUOUS) if np.any(codes == code)]


def _ring_score_plot(results, codes, groups, directory):
    is_scored = codes == SCORED
    score = results.numbers["ring_score"][is_scored]
    missing = _not_scored_codes(codes)
    figure = plt.figure(figsize=(SIZE[0] + 0.8, SIZE[1]), dpi=DPI)
    grid = figure.add_gridspec(1, 2, width_ratios=(1.5, 4), wspace=0.2)
    side, axes = figure.add_subplot(grid[0]), figure.add_subplot(grid[1])
    # The prints without a score: a bar each cause, beside the axis of scores.
    heights = [int(np.sum(codes == code)) for code in missing]
    if missing:
        side.bar(range(len(missing)), heights, color=[_verdict_style(c)[1] for c in missing],
                 label=None)
        for at, height in enumerate(heights):
            side.text(at, height, f"{height:,}", ha="center", va="bottom", fontsize=8)
        side.set_xticks(range(len(missing)))
        side.set_xticklabels([SHORT.get(code, "-1/-2") for code in missing], fontsize=7)
        side.set_ylim(0, max(heights) * 1.18)
    else:
        side.set_xticks([])
        _nothing(side, "none")
    side.yaxis.set_major_locator(MaxNLocator(integer=True))
    side.set_ylabel("prints")
    side.set_title("not scored", fontsize=10)

    if score.size:
        edges = np.histogram_bin_edges(score, bins=min(60, max(10, int(np.sqrt(score.size)))))
        shown = _score_groups(results, is_scored, groups)
        axes.hist([values for _, values in shown], bins=edges, stacked=True,
                  color=GROUP_COLOURS[:len(shown)], label=[label for label, _ in shown])
        axes.legend(fontsize=8, title="crop (ring scores compare within one)",
                    title_fontsize=8, loc="upper right")
    else:
        _nothing(axes, "no scored print")
    axes.yaxis.set_major_locator(MaxNLocator(integer=True))
    axes.set_xlabel("ring score (sum of spectrum bytes)")
    axes.set_title(f"Ring score: {score.size:,} scored, {sum(heights):,} not scored")
    figure.subplots_adjust(left=0.12, right=0.98, bottom=0.14, top=0.9)
    figure.savefig(os.path.join(directory, "ring_score.png"), dpi=DPI)
    plt.close(figure)
    return score.size, sum(heights)


def _score_groups(results, is_scored, groups):
    """[(label, scores)]: the largest crop groups, then the rest together."""
    score = results.numbers["ring_score"]
    if not groups:
        return [("every crop", score[is_scored])]
    shown, rest = [], []
    for pw, ph, rows in groups:
        rows = rows[is_scored[rows]]
        if not rows.size:
            continue
        if len(shown) < len(GROUP_COLOURS) - 1:
            shown.append((f"{pw}×{ph} (n = {rows.size:,})", score[rows]))
        else:
            rest.append(score[rows])
    if rest:
        values = np.concatenate(rest)
        shown.append((f"other crops (n = {values.size:,})", values))
    return shown


def _coverage_plot(results, codes, directory):
    is_scored = codes == SCORED
    coverage = results.numbers["coverage"]
    score = results.numbers["ring_score"][is_scored]
    missing = _not_scored_codes(codes)
    figure = plt.figure(figsize=(SIZE[0], SIZE[1] + 0.6), dpi=DPI)
    grid = figure.add_gridspec(2, 2, height_ratios=(5, 1), width_ratios=(36, 1), hspace=0.06,
                               wspace=0.03)
    axes = figure.add_subplot(grid[0, 0])
    strip = figure.add_subplot(grid[1, 0], sharex=axes)
    bar = figure.add_subplot(grid[0, 1])
    how = ""
    if score.size:
        how = _density(figure, axes, coverage[is_scored], score, bar=bar)
    else:
        _nothing(axes, "no scored print")
    if not bar.collections and not bar.images:
        bar.set_visible(False)
    axes.set_ylabel("ring score")
    axes.tick_params(labelbottom=False)
    axes.set_title(f"Coverage against ring score (n = {score.size:,} scored)")
    # The prints without a score, along the same coverage axis: a row of
    # marks for each cause.
    rng = np.random.default_rng(0)
    handles = []
    many = np.isin(codes, missing).sum() > SCATTER_LIMIT
    for at, code in enumerate(missing):
        x = coverage[codes == code]
        label, colour = _verdict_style(code)
        if many:
            # A mark each would be one band: how many at each coverage instead.
            counts = np.bincount(np.clip(x, 0, 100), minlength=101)
            top = at - 0.4 + 0.8 * counts / max(1, counts.max())
            handles.append(strip.fill_between(np.arange(101), at - 0.4, top, step="mid",
                                              color=colour, label=f"{label} ({x.size:,})"))
            continue
        y = at + rng.uniform(-0.25, 0.25, x.size)
        handles.append(strip.scatter(x, y, s=14, marker="x", color=colour, alpha=0.7,
                                     linewidths=1, label=f"{label} ({x.size:,})"))
    strip.set_yticks(range(len(missing)))
    strip.set_yticklabels([SHORT.get(code, "-1/-2") for code in missing], fontsize=8)
    strip.set_ylim(-0.6, max(len(missing), 1) - 0.4)
    strip.set_xlabel("coverage (% of the image)")
    strip.set_xlim(-2, 102)
    if handles:
        axes.legend(handles=handles, fontsize=7, loc="upper left",
                    title="not scored (below: " + ("prints per coverage" if many else "× a print")
                    + ")", title_fontsize=7)
    figure.subplots_adjust(left=0.16, right=0.9, bottom=0.13, top=0.92)
    figure.savefig(os.path.join(directory, "coverage_ring_score.png"), dpi=DPI)
    plt.close(figure)
    return score.size, int(np.isin(codes, missing).sum()), how


def draw_plots(results, directory):
    """Writes every plot into `directory`; returns the Plot list in page order.
    Each file is written even without values, so the page has no hole."""
    plots = []
    rows = measured(results)
    for column, name, title, x_label, integer_range, caption in HISTOGRAMS:
        values = results.numbers[column]
        values = values[rows & (values != MISSING)]
        _histogram_file(directory, name, values, integer_range, x_label,
                        f"{title} (n = {values.size:,})", "no values")
        plots.append(Plot(name, title, caption, values.size))

    codes = verdicts(results)
    groups = crop_groups(results)
    count, missing = _ring_score_plot(results, codes, groups, directory)
    rule = ("the bars at the left count the prints it did not score, by cause"
            if results.ring_status is not None else
            "this CSV has no ring_status column, so every -1 and -2 stands at the left as "
            "a possible rejection")
    grouping = ("stacked by crop size, since scores compare only within one crop"
                if groups else "of every crop size together (measure with --details for the "
                "crop sizes)")
    plots.append(Plot(
        "ring_score.png", "Ring score",
        "How strongly a ridge-like spacing stands out in the print's spectrum (Zorv4): "
        "twice the strongest outer ring less two control rings, in sums of 8-bit spectrum "
        f"samples, {grouping}. Higher is clearer ridge structure; {rule}.", count + missing,
        missing))

    shown, missing, how = _coverage_plot(results, codes, directory)
    plots.append(Plot(
        "coverage_ring_score.png", "Coverage against ring score",
        "Each scored print by its coverage (across) and ring score (up); good prints sit top "
        "right. Below the axis, each print the ring measure did not score, by its coverage "
        f"and cause. {how}", shown + missing, missing))

    x, y = results.numbers["offset_x"], results.numbers["offset_y"]
    has_offset = rows & (x != MISSING) & (y != MISSING)
    x, y = x[has_offset], y[has_offset]
    figure, axes = _figure()
    how = ""
    if x.size:
        how = _density(figure, axes, x, y)
        reach = max(int(np.abs(x).max()), int(np.abs(y).max()), 1) * 1.08
        axes.set_xlim(-reach, reach)
        axes.set_ylim(reach, -reach)  # downwards positive, as in the picture
    else:
        _nothing(axes, "no print with a dark pixel")
        axes.invert_yaxis()
    axes.axhline(0, color="#999999", linewidth=0.8)
    axes.axvline(0, color="#999999", linewidth=0.8)
    axes.plot([0], [0], marker="+", markersize=14, color="#c0392b")
    axes.set_aspect("equal", adjustable="box")
    axes.set_xlabel("offset_x (pixels, + = right of centre)")
    axes.set_ylabel("offset_y (pixels, + = below centre)")
    axes.set_title(f"Centroid offset from the image centre (n = {x.size:,})")
    _save(figure, directory, "offsets.png")
    plots.append(Plot(
        "offsets.png", "Centroid offsets",
        "Where the finger's centroid lies relative to the image centre (Zorv2), the red cross; "
        "down is below the centre, as in the picture. A cloud away from the cross: fingers "
        f"placed off-centre. {how}", x.size))
    return plots
