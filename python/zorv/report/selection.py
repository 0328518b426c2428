"""Which rows the report looks at: the verdict of each print, the causes of
the ring measure's rejections, the groups of one crop size and the tables of
prints to look at."""

import numpy as np

from .results import (
    MISSING, RING_NO_DIP, RING_NO_PEAK, RING_SCORED, STATUS_ERROR, STATUS_NO_DARK, STATUS_OK,
)

# Samples of the rings 1..45 that saturated_samples counts from.
RING_SAMPLES = 45 * 360

# The verdict of a print, one for each row, in the order the page lists them.
SCORED, SATURATED, NO_BAND, FLAT, AMBIGUOUS, NO_DARK, UNREADABLE, OTHER = range(8)
VERDICTS = (
    # code, key, label in the verdict, colour
    (SCORED, "scored", "scored by the ring measure", "#2e7d32"),
    (SATURATED, "saturated", "not scored: spectrum saturated", "#e67e22"),
    (NO_BAND, "no-band", "not scored: no band of ridge spacing stands out", "#c0392b"),
    (FLAT, "flat", "not scored: flat spectrum", "#8e44ad"),
    (AMBIGUOUS, "ambiguous", "ring score -1 or -2: a rejection or a score", "#7f8c8d"),
    (NO_DARK, "no-dark-pixel", "no dark pixel", "#b7950b"),
    (UNREADABLE, "unreadable", "could not be read", "#34495e"),
    (OTHER, "other", "other status", "#95a5a6"),
)
NOT_SCORED = (SATURATED, NO_BAND, FLAT)

# Why the ring measure did not score a print, in words.
CAUSES = {
    SATURATED: "spectrum saturated: the ring measure cannot separate its rings "
               "(high-contrast print)",
    NO_BAND: "no band of ridge spacing stands out",
    FLAT: "flat spectrum: the middle rings do not dip below the low rings "
          "(noise, or little structure)",
}
SHORT_CAUSES = {SATURATED: "spectrum saturated", NO_BAND: "no band stands out",
                FLAT: "flat spectrum"}


def measured(results):
    """Rows the tool could read (status other than error)."""
    return results.status != STATUS_ERROR


def scored(results):
    """Rows whose ring_score is a score: read with a dark pixel, and scored by
    Zorv4. Without ring_status (no --details) a score of -1 or -2 cannot be
    told from the two rejections, so those values are left out."""
    return verdicts(results) == SCORED


def rejected(results):
    """Rows Zorv4 rejected (-1 no_dip, -2 no_peak); known only with ring_status."""
    if results.ring_status is None:
        return np.zeros(results.count, dtype=bool)
    return measured(results) & ((results.ring_status == RING_NO_DIP)
                                | (results.ring_status == RING_NO_PEAK))


def saturated(results):
    """Rows whose ring samples read 255 for half or more of them (the byte
    clips, so the rings look alike); all False without saturated_samples."""
    counts = results.numbers.get("saturated_samples")
    if counts is None:
        return np.zeros(results.count, dtype=bool)
    return (counts != MISSING) & (2 * counts >= RING_SAMPLES)


def verdicts(results):
    """One verdict code (int8) a row; every row has exactly one."""
    out = np.full(results.count, OTHER, dtype=np.int8)
    status = results.status
    readable = status == STATUS_OK
    score = results.numbers["ring_score"]
    if results.ring_status is not None:
        ring = results.ring_status
        out[readable & (ring == RING_SCORED)] = SCORED
        clipped = saturated(results)
        out[readable & (ring == RING_NO_PEAK)] = NO_BAND
        out[readable & (ring == RING_NO_DIP)] = FLAT
        out[readable & ((ring == RING_NO_PEAK) | (ring == RING_NO_DIP)) & clipped] = SATURATED
    else:
        out[readable] = SCORED
        out[readable & ((score == -1) | (score == -2))] = AMBIGUOUS
    out[status == STATUS_NO_DARK] = NO_DARK
    out[status == STATUS_ERROR] = UNREADABLE
    return out


def verdict_counts(codes):
    """{code: count} for every verdict."""
    counts = np.bincount(codes.astype(np.int64), minlength=len(VERDICTS))
    return {code: int(counts[code]) for code, *_ in VERDICTS}


def crop_groups(results):
    """[(pw, ph, rows)] of the prints that were read, one entry per crop
    size (crop_width x crop_height), the largest group first (then the larger
    crop); None when the CSV has no crop columns (made without --details)."""
    width, height = results.numbers.get("crop_width"), results.numbers.get("crop_height")
    if width is None or height is None:
        return None
    known = np.flatnonzero(measured(results) & (width != MISSING) & (height != MISSING))
    if not known.size:
        return []
    keys = width[known] * (1 << 32) + height[known]
    unique, inverse, counts = np.unique(keys, return_inverse=True, return_counts=True)
    order = np.lexsort((-unique, -counts))
    groups = []
    for at in order:
        rows = known[inverse == at]
        groups.append((int(width[rows[0]]), int(height[rows[0]]), rows))
    return groups


def not_scored(results, codes, groups, count):
    """Rows the ring measure did not score (or, without ring_status, whose
    score is -1 or -2), up to `count`: by crop group (largest first), then
    by cause, then in the CSV's order. [(group label or None, rows)]."""
    wanted = np.isin(codes, (*NOT_SCORED, AMBIGUOUS))
    return _by_group(results, groups, wanted, count,
                     lambda rows: rows[np.lexsort((rows, codes[rows]))])


def lowest_scored(results, groups, count, group_limit):
    """The `count` lowest scores of each crop group (largest group first, at
    most `group_limit` groups); ties keep the CSV's order.
    [(group label or None, rows)]."""
    score = results.numbers["ring_score"]
    wanted = scored(results)
    out = []
    if groups is None:
        rows = np.flatnonzero(wanted)
        return [(None, rows[np.lexsort((rows, score[rows]))][:count])]
    for pw, ph, rows in groups:
        rows = rows[wanted[rows]]
        if rows.size:
            out.append((f"{pw}×{ph}", rows[np.lexsort((rows, score[rows]))][:count]))
        if len(out) == group_limit:
            break
    return out


def _by_group(results, groups, wanted, count, order):
    if groups is None:
        rows = np.flatnonzero(wanted)
        return [(None, order(rows)[:count])]
    out, left = [], count
    for pw, ph, rows in groups:
        rows = rows[wanted[rows]]
        if rows.size and left > 0:
            out.append((f"{pw}×{ph}", order(rows)[:left]))
            left -= len(out[-1][1])
    return out


def worst_by_coverage(results, count):
    """Row indices from the lowest coverage; ties keep the CSV's order."""
    coverage = results.numbers["coverage"]
    rows = np.flatnonzero(measured(results) & (coverage != MISSING))
    order = np.lexsort((rows, coverage[rows]))
    return rows[order[:count]]


def statistics(values):
    """(count, min, median, max) of an int64 array, or None when empty."""
    if values.size == 0:
        return None
    return (int(values.size), int(values.min()), float(np.median(values)), int(values.max()))
