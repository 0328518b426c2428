"""index.html: the report page. Every text from the CSV goes through
html.escape (or, inside the JSON block, through JSON with <, > and &
escaped), so no file name or reason can become markup."""

import datetime
import html
import json

import numpy as np

from . import assets
from .results import (
    MISSING, NUMBER_COLUMNS, RING_NO_PEAK, display_text,
)
from .selection import (
    AMBIGUOUS, CAUSES, NO_DARK, NOT_SCORED, OTHER, RING_SAMPLES, SCORED, SHORT_CAUSES,
    UNREADABLE, VERDICTS, measured, statistics,
)

RING_MEANINGS = {
    "scored": "ring_score is the score (it may itself be negative)",
    "no_dip": "not scored (-1): the middle band of the spectrum does not dip below "
              "95 % of the strongest low ring",
    "no_peak": "not scored (-2): the outer peak does not reach 102 % of the trough "
               "(no ridge spacing stands out)",
}
STATUS_MEANINGS = {
    "ok": "read and measured",
    "no_dark_pixel": "no pixel at or below the threshold: no offset, mean or variance",
    "error": "the file could not be read or decoded",
}
MEASURES = (  # column, name, unit
    ("threshold", "threshold", "gray level"),
    ("coverage", "coverage", "% of the image"),
    ("offset_x", "offset_x", "pixels, + = right"),
    ("offset_y", "offset_y", "pixels, + = below"),
    ("mean", "mean", "gray level"),
    ("variance", "variance", "gray level²"),
    ("ring_score", "ring score (scored prints)", "spectrum byte sums"),
)
# Distinct reasons listed; the rest are summed up in one line.
ERROR_REASON_ROWS = 30
OTHER_REASON_ROWS = 10
# Crop sizes listed in the table of groups and given a table of lowest scores.
CROP_ROWS = 20
LOWEST_GROUPS = 6
# Columns of the table of all rows shown only on request (the ring figures).
FIGURE_COLUMNS = ("low_max", "trough", "peak_sum", "peak_radius", "saturated_samples",
                  "low_saturated", "crop_width", "crop_height")


def esc(text):
    return html.escape(display_text(str(text)), quote=True)


def number(value):
    return "" if value == MISSING else str(int(value))


def count_text(count, total):
    share = f" ({100 * count / total:.1f} %)" if total else ""
    return f"{count:,}{share}"


def json_for_script(value):
    text = json.dumps(value, ensure_ascii=False, separators=(",", ":"))
    # Inside <script> only "</" could end the block; escaping every <, > and &
    # also rules out "<!--". U+2028/2029 are escaped for older parsers.
    return (text.replace("<", "\\u003c").replace(">", "\\u003e").replace("&", "\\u0026")
            .replace("\u2028", "\\u2028").replace("\u2029", "\\u2029"))


def _card(name, value, label, tone=""):
    tone = f" {tone}" if tone else ""
    return (f'<div class="card{tone}" id="count-{name}"><div class="value">{value}</div>'
            f'<div class="label">{label}</div></div>')


def _reason_table(name, reasons, limit):
    """Reasons grouped and counted, most frequent first, with example files."""
    groups = [(status, reason, group) for status, by_reason in reasons.items()
              for reason, group in by_reason.items()]
    if not groups:
        return ""
    groups.sort(key=lambda item: (-item[2].count, item[0], item[1]))
    parts = [f'<table id="{name}"><thead><tr><th>status</th><th>reason</th>'
             '<th class="n">files</th><th>for example</th></tr></thead><tbody>']
    for status, reason, group in groups[:limit]:
        examples = "<br>".join(esc(name) for name in group.examples)
        parts.append(f'<tr><td>{esc(status)}</td><td>{esc(reason) or "(none given)"}</td>'
                     f'<td class="n">{group.count:,}</td><td class="file">{examples}</td></tr>')
    parts.append("</tbody></table>")
    rest = groups[limit:]
    if rest:
        parts.append(f'<p class="note">and {len(rest):,} more reasons, '
                     f'{sum(g.count for _, _, g in rest):,} files in all (see the CSV).</p>')
    return "".join(parts)


def _verdict(results, codes, counts):
    """The answer first: one line of words and a stacked bar, each verdict
    with its count and share."""
    total = results.count
    parts = ['<section id="verdict" aria-label="Verdict">']
    if not total:
        parts.append('<p id="verdict-line" class="verdict-line">The CSV has no rows.</p>'
                     "</section>")
        return "".join(parts)

    def share(code):
        return count_text(counts[code], total)

    words = [f"<b>{total:,}</b> prints: <b>{share(SCORED)}</b> scored by the ring measure"]
    rejected = sum(counts[code] for code in NOT_SCORED)
    if results.ring_status is not None:
        causes = [f"{share(code)} {SHORT_CAUSES[code]}" for code in NOT_SCORED if counts[code]]
        words.append(f"<b>{count_text(rejected, total)}</b> not scored"
                     + (f" ({', '.join(causes)})" if causes else ""))
    else:
        words.append(f"<b>{share(AMBIGUOUS)}</b> with a ring score of -1 or -2 (a rejection "
                     "or a score: the CSV has no ring_status)")
    words.append(f"<b>{share(NO_DARK)}</b> with no dark pixel")
    words.append(f"<b>{share(UNREADABLE)}</b> could not be read")
    if counts[OTHER]:
        words.append(f"<b>{share(OTHER)}</b> with another status")
    parts.append(f'<p id="verdict-line" class="verdict-line">{"; ".join(words)}.</p>')

    bar, legend = [], []
    for code, key, label, colour in VERDICTS:
        count = counts[code]
        if not count and code in (AMBIGUOUS, OTHER):
            continue
        width = 100 * count / total
        title = esc(f"{label}: {count_text(count, total)}")
        if count:
            bar.append(f'<span class="segment" id="bar-{key}" data-count="{count}" '
                       f'style="width:{width:.3f}%;background:{colour}" title="{title}"></span>')
        legend.append(f'<li id="verdict-{key}" data-count="{count}"><i style="background:'
                      f'{colour}"></i>{esc(label)}: <b>{count_text(count, total)}</b></li>')
    parts.append(f'<div class="verdict-bar" role="img" aria-label="share of each verdict">'
                 f'{"".join(bar)}</div><ul class="verdict-legend">{"".join(legend)}</ul>')
    hint = ("Scored prints are compared within one crop size (see <a href=\"#crops\">Ring "
            "score by crop size</a>); a print that is not scored has no ring score at all, "
            "which is not the same as a low score.")
    if results.ring_status is not None and "saturated_samples" not in results.numbers:
        hint += (" This CSV has no saturated_samples column, so a saturated spectrum cannot "
                 "be told from the other causes; measure again with this version's "
                 "<code>--details</code>.")
    parts.append(f'<p class="hint">{hint}</p></section>')
    return "".join(parts)


def _summary(results, codes, groups):
    total = results.count
    counts = results.status_counts
    parts = ['<section id="summary"><h2>Summary</h2><div class="cards">',
             _card("files", f"{total:,}", "files (rows of the CSV)"),
             _card("ok", count_text(counts.get("ok", 0), total), "measured (status ok)"),
             _card("no_dark_pixel", count_text(counts.get("no_dark_pixel", 0), total),
                   "no dark pixel (status no_dark_pixel)",
                   "warn" if counts.get("no_dark_pixel") else ""),
             _card("error", count_text(counts.get("error", 0), total), "errors (status error)",
                   "bad" if counts.get("error") else "")]
    others = {k: v for k, v in counts.items() if k not in STATUS_MEANINGS}
    for at, (status, count) in enumerate(sorted(others.items())):
        label = f"status {esc(status) or '(empty)'}"
        parts.append(_card(f"other{at}", count_text(count, total), label))
    parts.append("</div>")
    meanings = ", ".join(f"<b>{k}</b> {v}" for k, v in STATUS_MEANINGS.items())
    parts.append(f'<p class="hint">Every row has one status: {meanings}.</p>')

    errors = {k: v for k, v in results.reasons.items() if k == "error"}
    not_errors = {k: v for k, v in results.reasons.items() if k != "error"}
    parts.append('<h3 id="errors">Errors by reason</h3>')
    parts.append(_reason_table("error-table", errors, ERROR_REASON_ROWS)
                 or '<p class="note">None: every file was read.</p>')
    if not_errors:
        parts.append('<h3 id="other-reasons">Other rows with a reason</h3>')
        parts.append(_reason_table("reason-table", not_errors, OTHER_REASON_ROWS))

    parts.append('<h3 id="ring-status">Ring status</h3>')
    if results.ring_status is not None:
        parts.append('<table id="ring-table"><thead><tr><th>ring_status</th>'
                     '<th class="n">prints</th><th>meaning</th></tr></thead><tbody>')
        read = int(measured(results).sum())
        for name, meaning in RING_MEANINGS.items():
            parts.append(f'<tr><td>{name}</td><td class="n">'
                         f'{count_text(results.ring_counts.get(name, 0), read)}</td>'
                         f'<td>{meaning}</td></tr>')
        parts.append("</tbody></table>")
        parts.append('<p class="hint">Shares of the prints that were read (status other '
                     'than error), those without a dark pixel included. A print is '
                     '<b>saturated</b> when half or more of the 16,200 samples of its rings '
                     '1 to 45 read 255, the top of the spectrum\'s byte (saturated_samples): '
                     'its rings then sum alike, so the measure cannot tell them apart.</p>')
    else:
        parts.append('<p class="note">This CSV has no ring_status column (it was made '
                     'without <code>--details</code>), so a rejection (-1, -2) cannot be told '
                     'from a score of -1 or -2; the plots set both apart. Measure with '
                     '<code>zorv measure --format csv --details</code> to see them.</p>')

    parts.append(_crop_table(results, codes, groups))

    parts.append('<h3 id="measures">Measures</h3><table id="measure-table"><thead><tr>'
                 '<th>measure</th><th>unit</th><th class="n">prints</th><th class="n">min</th>'
                 '<th class="n">median</th><th class="n">max</th></tr></thead><tbody>')
    read = measured(results)
    is_scored = codes == SCORED
    for column, name, unit in MEASURES:
        values = results.numbers[column]
        rows = is_scored if column == "ring_score" else read & (values != MISSING)
        parts.append(f"<tr><td>{name}</td><td>{unit}</td>{_figure_cells(values[rows])}</tr>")
    parts.append("</tbody></table></section>")
    return "".join(parts)


def _figure_cells(values):
    figures = statistics(values)
    if figures is None:
        return '<td class="n">0</td><td class="n"></td><td class="n"></td><td class="n"></td>'
    n, low, median, high = figures
    median = f"{median:.1f}".removesuffix(".0")
    return (f'<td class="n">{n:,}</td><td class="n">{low}</td>'
            f'<td class="n">{median}</td><td class="n">{high}</td>')


def _crop_table(results, codes, groups):
    parts = ['<h3 id="crops">Ring score by crop size</h3>']
    if groups is None:
        parts.append('<p class="note">This CSV has no crop_width and crop_height columns (made '
                     'without <code>--details</code>), so the prints cannot be grouped by the '
                     'crop Zorv4 scores; ring scores of different crop sizes do not compare.'
                     '</p>')
        return "".join(parts)
    parts.append('<p class="hint">Zorv4 scores the largest power-of-two crop (Pw × Ph) and '
                 'counts rings of radius 20 to 45 across it, so the same ridges score '
                 'differently on another crop size: compare scores within one row of this '
                 'table. Largest groups first.</p>')
    if not groups:
        parts.append('<p class="note">No print was read.</p>')
        return "".join(parts)
    score = results.numbers["ring_score"]
    parts.append('<table id="crop-table"><thead><tr><th>crop</th><th class="n">prints</th>'
                 '<th class="n">scored</th><th class="n">not scored</th>'
                 '<th>not scored because</th><th class="n">scored: min</th>'
                 '<th class="n">median</th><th class="n">max</th></tr></thead><tbody>')
    for pw, ph, rows in groups[:CROP_ROWS]:
        group = codes[rows]
        is_scored = group == SCORED
        missing = int(np.isin(group, (*NOT_SCORED, AMBIGUOUS)).sum())
        why = ", ".join(f"{int((group == code).sum()):,} {SHORT_CAUSES[code]}"
                        for code in NOT_SCORED if (group == code).any())
        cells = _figure_cells(score[rows[is_scored]]).split("</td>", 1)[1]
        parts.append(f'<tr><td>{pw}×{ph}</td><td class="n">{rows.size:,}</td>'
                     f'<td class="n">{int(is_scored.sum()):,}</td><td class="n">{missing:,}</td>'
                     f"<td>{esc(why)}</td>{cells}</tr>")
    parts.append("</tbody></table>")
    rest = groups[CROP_ROWS:]
    if rest:
        parts.append(f'<p class="note">and {len(rest):,} more crop sizes, '
                     f'{sum(rows.size for *_, rows in rest):,} prints in all.</p>')
    return "".join(parts)


def _plots(plots):
    parts = ['<section id="plots"><h2>Plots</h2><div class="plots">']
    for plot in plots:
        counts = f' data-prints="{plot.count}"'
        if plot.not_scored is not None:
            counts += f' data-not-scored="{plot.not_scored}"'
        parts.append(f'<figure id="plot-{esc(plot.file.removesuffix(".png"))}"{counts}>'
                     f'<a href="{esc(plot.file)}"><img src="{esc(plot.file)}" '
                     f'alt="{esc(plot.title)}"></a><figcaption><b>{esc(plot.title)}.</b> '
                     f'{esc(plot.caption)}</figcaption></figure>')
    parts.append("</div></section>")
    return "".join(parts)


def _ring_cell(results, codes, row):
    """The ring measure's outcome for a row, short; the cause in words goes
    under the row."""
    code = codes[row]
    if code == SCORED:
        return "scored"
    if code in NOT_SCORED:
        figure = " (-2)" if results.ring_status[row] == RING_NO_PEAK else " (-1)"
        return f"not scored: {SHORT_CAUSES[code]}{figure}"
    if code == AMBIGUOUS:
        return "-1 or -2: rejected or scored?"
    if code == NO_DARK:
        return "no dark pixel"
    return ""


def _pictures_cell(pictures):
    cells = []
    for picture in pictures:
        if picture.error:
            cells.append(f'<span class="missing">{esc(picture.kind)}: {esc(picture.error)}</span>')
        else:
            cells.append(f'<a href="{esc(picture.file)}" title="{esc(picture.kind)}, full size">'
                         f'<img src="{esc(picture.thumbnail)}" alt="{esc(picture.kind)}"></a>')
    return f'<td class="pictures">{"".join(cells)}</td>'


def _prints_table(results, codes, name, groups, pictures, under_cause):
    """A table of prints: one row a print, its cause and reason in a row
    under it; `groups` is [(crop label or None, rows)], each group under a
    heading row of its own."""
    finger = results.texts.get("finger_position")
    has_finger = finger is not None and any(finger.values)
    numbers = results.numbers
    has_crop = "crop_width" in numbers and "crop_height" in numbers
    saturation = numbers.get("saturated_samples")
    head = ['<th class="n">#</th>', '<th class="file">file</th>']
    if pictures is not None:
        head.append('<th class="pictures">print · mask · spectrum</th>')
    head += ['<th class="n">size</th>']
    if has_crop:
        head.append('<th class="n">crop</th>')
    head += ['<th class="n">threshold</th>', '<th class="n">coverage %</th>',
             '<th class="n">offset x, y</th>', '<th class="n">mean</th>',
             '<th class="n">variance</th>', '<th class="n">ring score</th>']
    if saturation is not None:
        head.append('<th class="n">ring samples at 255</th>')
    head.append('<th class="ring">ring measure</th>')
    span = len(head)
    parts = [f'<table id="{name}" class="prints"><thead><tr>{"".join(head)}</tr></thead>']
    rank = 0
    for label, rows in groups:
        parts.append("<tbody>")
        if label is not None:
            parts.append(f'<tr class="group"><th colspan="{span}">crop {esc(label)}: '
                         f'{len(rows):,} shown</th></tr>')
        for row in rows:
            row = int(row)
            rank += 1
            size = crop = offset = ""
            if numbers["width"][row] != MISSING and numbers["height"][row] != MISSING:
                size = f'{numbers["width"][row]}×{numbers["height"][row]}'
            if has_crop and numbers["crop_width"][row] != MISSING:
                crop = f'{numbers["crop_width"][row]}×{numbers["crop_height"][row]}'
            if numbers["offset_x"][row] != MISSING and numbers["offset_y"][row] != MISSING:
                offset = f'{numbers["offset_x"][row]}, {numbers["offset_y"][row]}'
            file_cell = esc(results.files[row])
            if has_finger and results.text(row, "finger_position"):
                file_cell += (f'<span class="finger"> finger '
                              f'{esc(results.text(row, "finger_position"))}</span>')
            cells = [f'<td class="n">{rank}</td>', f'<td class="file">{file_cell}</td>']
            if pictures is not None:
                cells.append(_pictures_cell(pictures.get(row, [])))
            cells.append(f'<td class="n">{size}</td>')
            if has_crop:
                cells.append(f'<td class="n">{crop}</td>')
            cells += [f'<td class="n">{number(numbers["threshold"][row])}</td>',
                      f'<td class="n">{number(numbers["coverage"][row])}</td>',
                      f'<td class="n">{offset}</td>',
                      f'<td class="n">{number(numbers["mean"][row])}</td>',
                      f'<td class="n">{number(numbers["variance"][row])}</td>',
                      f'<td class="n">{number(numbers["ring_score"][row])}</td>']
            if saturation is not None:
                value = saturation[row]
                share = "" if value == MISSING else f"{100 * value / RING_SAMPLES:.0f} %"
                cells.append(f'<td class="n">{share}</td>')
            cells.append(f'<td class="ring">{esc(_ring_cell(results, codes, row))}</td>')
            parts.append(f'<tr class="print">{"".join(cells)}</tr>')
            notes = []
            if under_cause and codes[row] in CAUSES:
                notes.append(f'<span class="cause">{esc(CAUSES[codes[row]])}</span>')
            reason = results.text(row, "reason")
            if reason:
                notes.append(f'<span class="reason">{esc(reason)}</span>')
            if notes:
                parts.append(f'<tr class="under"><td></td><td colspan="{span - 1}">'
                             f'{" · ".join(notes)}</td></tr>')
        parts.append("</tbody>")
    parts.append("</table>")
    return "".join(parts)


def _prints_section(results, codes, section, title, explanation, groups, pictures,
                    under_cause=True):
    if groups is None:
        return ""
    parts = [f'<section id="{section}"><h2>{title}</h2><p class="hint">{explanation}</p>']
    if not any(len(rows) for _, rows in groups):
        parts.append('<p class="note">No print to show.</p></section>')
        return "".join(parts)
    parts.append(_prints_table(results, codes, f"{section}-table", groups, pictures,
                               under_cause))
    parts.append("</section>")
    return "".join(parts)


def _all_rows(results, csv_link, row_limit):
    parts = ['<section id="all"><h2>All rows</h2>']
    if results.rows is None:
        parts.append(f'<p class="note">{results.count:,} rows are more than this page shows '
                     f'(up to {row_limit:,}); the summary, plots and tables above cover '
                     f'them all. Every row is in <a href="{esc(csv_link)}">{esc(csv_link)}</a>.'
                     '</p></section>')
        return "".join(parts)
    columns = [display_text(name) for name in results.header]
    numeric = [name in NUMBER_COLUMNS for name in results.header]
    figures = [name in FIGURE_COLUMNS for name in results.header]
    rows = []
    for raw in results.rows:
        rows.append([(int(cell) if cell else None) if is_number else display_text(cell)
                     for cell, is_number in zip(raw, numeric)])
    statuses = sorted(results.status_counts)
    options = "".join(f'<option value="{esc(s)}">{esc(s) or "(empty)"}</option>'
                      for s in statuses)

    def heading(name, is_number, is_figure):
        classes = [c for c, on in (("n", is_number), ("fig", is_figure)) if on]
        shown = esc(name).replace("_", "_<wbr>")
        return (f'<th data-column="{esc(name)}"'
                f'{" class=" + chr(34) + " ".join(classes) + chr(34) if classes else ""}>'
                f"{shown}</th>")

    heads = "".join(heading(name, n, f) for name, n, f in zip(columns, numeric, figures))
    toggle = ('<label><input id="all-figures" type="checkbox"> ring figures '
              f'({", ".join(esc(n) for n in results.header if n in FIGURE_COLUMNS)})</label>'
              if any(figures) else "")
    parts.append(
        f'<p class="hint">Click a column heading to sort (again for descending); the '
        f'address keeps the order, e.g. <a href="#sort=ring_score">#sort=ring_score</a> or '
        f'<a href="#sort=-coverage">#sort=-coverage</a>. The same rows are in '
        f'<a href="{esc(csv_link)}">{esc(csv_link)}</a>.</p>'
        '<div class="controls"><label>file or reason contains '
        '<input id="all-filter" type="search"></label><label>status '
        f'<select id="all-status"><option value="">any</option>{options}</select></label>'
        f'{toggle}<span id="all-shown"></span></div>'
        '<noscript><p class="note">The table needs JavaScript; the rows are in the CSV.</p>'
        '</noscript>'
        f'<div class="scroll"><table id="all-table"><thead><tr>{heads}</tr></thead>'
        '<tbody id="all-body"></tbody></table></div>'
        '<script id="rows" type="application/json">'
        f'{json_for_script({"columns": columns, "numeric": numeric, "figures": figures, "rows": rows})}'
        f"</script><script>{assets.TABLE_SCRIPT}</script></section>")
    return "".join(parts)


def render_page(results, codes, groups, plots, not_scored, lowest, worst_coverage, pictures,
                csv_link, source_name, row_limit):
    """The whole page as text. not_scored / lowest: [(crop label or None,
    rows)], worst_coverage: row indices (None leaves a table out);
    pictures: {row: [Picture]} or None without --images."""
    counts = {code: int((codes == code).sum()) for code, *_ in VERDICTS}
    per_crop = ("per crop size, largest group first (scores compare only within one crop)"
                if groups else "over every crop size (the CSV has no crop columns)")
    coverage_groups = None if worst_coverage is None else [(None, worst_coverage)]
    body = [
        f'<header><h1>Zorv audit report</h1><p class="meta">Results: '
        f'<a href="{esc(csv_link)}">{esc(source_name)}</a> · {results.count:,} rows · '
        f'made {datetime.datetime.now().strftime("%Y-%m-%d %H:%M")} by '
        '<code>python3 -m zorv.report</code></p>'
        '<nav><a href="#verdict">Verdict</a><a href="#summary">Summary</a>'
        '<a href="#crops">By crop size</a><a href="#plots">Plots</a>'
        '<a href="#not-scored">Not scored</a><a href="#lowest-scored">Lowest scores</a>'
        '<a href="#worst-coverage">Lowest coverage</a><a href="#all">All rows</a></nav>'
        '<ul id="page-errors" hidden></ul></header>',
        _verdict(results, codes, counts),
        '<p class="intro">Quality measures of fingerprint images, one row of the CSV per '
        'file: how much of the image the finger covers (coverage), where its centre lies '
        '(offset), its gray levels (mean, variance) and how clearly ridges show in the '
        'spectrum (ring score, from the ring measure Zorv4). Low coverage and a low ring '
        'score mark a poor print; a print the ring measure did not score has no ring score '
        'at all, and the tables below say why.</p>',
        _summary(results, codes, groups),
        _plots(plots),
        _prints_section(results, codes, "not-scored", "Not scored by the ring measure",
                        "Prints the ring measure rejected, with the cause: grouped by crop "
                        "size (largest group first), then by cause. Not scored is not the "
                        "same as scored low: a saturated spectrum often comes from a clear, "
                        "high-contrast print.", not_scored, pictures),
        _prints_section(results, codes, "lowest-scored",
                        "Lowest scores among scored prints, per crop size",
                        f"The lowest ring scores {per_crop}. A low score means no clear "
                        "ridge spacing in the spectrum.", lowest, pictures),
        _prints_section(results, codes, "worst-coverage", "Lowest coverage",
                        "The lowest coverage first: little of the image lies between the "
                        "first and the last dark pixel of its rows (0 when no pixel is dark).",
                        coverage_groups, pictures, under_cause=False),
        _all_rows(results, csv_link, row_limit),
    ]
    return ("<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">"
            '<meta name="viewport" content="width=device-width, initial-scale=1">'
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
            "img-src 'self' file:; style-src 'unsafe-inline'; script-src 'unsafe-inline'\">"
            f"<title>Zorv audit report: {esc(source_name)}</title>"
            f"<style>{assets.STYLE}</style><script>{assets.WATCH_SCRIPT}</script></head>\n"
            f'<body>{"".join(body)}</body></html>\n')
