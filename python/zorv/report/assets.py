"""Style and scripts of the report page, inlined so the page needs no other file
than its pictures."""

STYLE = r""":root { color-scheme: light; }
* { box-sizing: border-box; }
body { font: 15px/1.45 system-ui, -apple-system, "Segoe UI", Roboto, "DejaVu Sans", sans-serif;
  margin: 0 auto; max-width: 1280px; padding: 0 16px 40px; color: #1d2733; background: #fbfbfc; }
h1 { font-size: 24px; margin: 14px 0 0; }
h2 { font-size: 20px; margin: 28px 0 8px; border-bottom: 1px solid #d5dbe2; padding-bottom: 4px; }
h3 { font-size: 16px; margin: 18px 0 6px; }
p.meta, p.note, figcaption, .hint { color: #4d5b6a; }
p.meta { margin: 2px 0 4px; font-size: 13px; }
p.intro { max-width: 900px; }
nav a { margin-right: 14px; font-size: 14px; }
a { color: #1f5fa5; }
#verdict { margin: 12px 0 6px; padding: 12px 16px; background: #fff; border: 1px solid #d5dbe2;
  border-radius: 6px; }
.verdict-line { font-size: 19px; line-height: 1.4; margin: 0 0 10px; }
.verdict-bar { display: flex; height: 26px; border-radius: 4px; overflow: hidden;
  background: #e8ecf0; }
.verdict-bar .segment { display: block; height: 100%; min-width: 2px; }
.verdict-legend { list-style: none; padding: 0; margin: 8px 0 0; display: flex; flex-wrap: wrap;
  gap: 4px 18px; font-size: 14px; }
.verdict-legend i { display: inline-block; width: 12px; height: 12px; margin-right: 6px;
  border-radius: 2px; vertical-align: -1px; }
#verdict .hint { margin: 8px 0 0; font-size: 13px; }
.cards { display: flex; flex-wrap: wrap; gap: 12px; margin: 10px 0; }
.card { background: #fff; border: 1px solid #d5dbe2; border-radius: 6px; padding: 8px 14px; min-width: 150px; }
.card .value { font-size: 22px; font-weight: 600; }
.card .label { color: #4d5b6a; font-size: 13px; }
.card.bad .value { color: #b03a2e; }
.card.warn .value { color: #9a6700; }
table { border-collapse: collapse; background: #fff; margin: 6px 0 12px; max-width: 100%; }
th, td { border: 1px solid #d5dbe2; padding: 3px 7px; text-align: left; vertical-align: top; }
th { background: #eef1f5; font-weight: 600; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
td.file { min-width: 170px; max-width: 260px; overflow-wrap: anywhere; }
.plots { display: grid; grid-template-columns: repeat(auto-fill, minmax(560px, 1fr)); gap: 16px; }
figure { margin: 0; background: #fff; border: 1px solid #d5dbe2; border-radius: 6px; padding: 8px; }
figure img { max-width: 100%; height: auto; display: block; }
figcaption { font-size: 13px; margin-top: 4px; }
table.prints { width: 100%; font-size: 14px; }
table.prints th { font-size: 13px; }
table.prints td.n { white-space: nowrap; }
table.prints td.ring { min-width: 110px; max-width: 190px; }
table.prints tr.group th { background: #dfe6ee; text-align: left; }
table.prints tr.under td { border-top: none; color: #4d5b6a; font-size: 13px; padding-top: 0; }
table.prints tr.print:has(+ tr.under) td { border-bottom: none; }
table.prints .finger { color: #4d5b6a; font-size: 12px; }
table.prints .cause { color: #7a3e00; }
td.pictures { white-space: nowrap; width: 1px; }
td.pictures a { display: inline-block; margin-right: 3px; vertical-align: top; }
td.pictures a:last-child { margin-right: 0; }
td.pictures img { height: 64px; width: auto; max-width: 64px; object-fit: contain;
  border: 1px solid #d5dbe2; background: #111; display: block; }
td.pictures .missing { white-space: normal; display: inline-block; max-width: 64px; }
.missing { color: #b03a2e; font-size: 12px; }
#all-table { font-size: 13px; }
#all-table td { white-space: nowrap; }
#all-table td.wrap { white-space: normal; overflow-wrap: anywhere; min-width: 120px; max-width: 240px; }
#all-table th { cursor: pointer; user-select: none; }
#all-table:not(.figures) .fig { display: none; }
#all-table th[aria-sort=ascending]::after { content: " \25B2"; }
#all-table th[aria-sort=descending]::after { content: " \25BC"; }
.controls { margin: 8px 0; display: flex; gap: 12px; align-items: center; flex-wrap: wrap; }
.controls input[type=search] { width: 260px; }
.scroll { overflow-x: auto; }
#page-errors { color: #b03a2e; }
"""

WATCH_SCRIPT = r"""// Records every script error and every picture that fails to load into the
// page itself (the list #page-errors and the attribute data-errors of <html>),
// and when all is loaded sets data-images="LOADED/TOTAL" and data-ready="yes".
(function () {
  'use strict';
  var root = document.documentElement, errors = [];
  function show() {
    var list = document.getElementById('page-errors');
    if (!list) return;
    list.replaceChildren();
    errors.forEach(function (text) {
      var item = document.createElement('li');
      item.textContent = text;
      list.appendChild(item);
    });
    list.hidden = errors.length === 0;
  }
  window.addEventListener('error', function (event) {
    var target = event.target;
    if (target && target !== window && target.tagName) {
      errors.push('could not load ' + (target.getAttribute('src') || target.tagName));
    } else {
      errors.push('script error: ' + event.message + ' (line ' + event.lineno + ')');
    }
    root.setAttribute('data-errors', String(errors.length));
    show();
  }, true);
  root.setAttribute('data-errors', '0');
  document.addEventListener('DOMContentLoaded', show);
  window.addEventListener('load', function () {
    var loaded = 0;
    for (var i = 0; i < document.images.length; i++) {
      var image = document.images[i];
      if (image.complete && image.naturalWidth > 0) loaded++;
    }
    root.setAttribute('data-images', loaded + '/' + document.images.length);
    root.setAttribute('data-ready', 'yes');
  });
})();
"""

TABLE_SCRIPT = r"""// Sorting and filtering of the table of all rows. The rows come from the
// JSON block #rows; every cell is set with textContent, never parsed as HTML.
// The address fragment holds the state, e.g. #sort=-ring_score&status=ok&q=left
// (a leading minus sorts descending; figures=1 shows the ring figures), so a
// link can open the table sorted.
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('rows').textContent);
  var body = document.getElementById('all-body');
  var heads = document.querySelectorAll('#all-table th');
  var search = document.getElementById('all-filter');
  var statusPick = document.getElementById('all-status');
  var shown = document.getElementById('all-shown');
  var figuresBox = document.getElementById('all-figures');
  var table = document.getElementById('all-table');
  var state = { sort: '', descending: false, q: '', status: '', figures: false };

  function readHash() {
    var params = new URLSearchParams(location.hash.replace(/^#/, ''));
    var sort = params.get('sort') || '';
    state.descending = sort.charAt(0) === '-';
    state.sort = state.descending ? sort.slice(1) : sort;
    if (data.columns.indexOf(state.sort) < 0) state.sort = '';
    state.q = params.get('q') || '';
    state.status = params.get('status') || '';
    state.figures = params.get('figures') === '1';
    search.value = state.q;
    statusPick.value = state.status;
  }

  function writeHash() {
    var params = new URLSearchParams();
    if (state.sort) params.set('sort', (state.descending ? '-' : '') + state.sort);
    if (state.q) params.set('q', state.q);
    if (state.status) params.set('status', state.status);
    if (state.figures) params.set('figures', '1');
    history.replaceState(null, '', '#' + params.toString());
  }

  function compare(column, numeric, descending) {
    var sign = descending ? -1 : 1;
    return function (a, b) {
      var x = a[column], y = b[column];
      var xEmpty = x === null || x === '', yEmpty = y === null || y === '';
      if (xEmpty || yEmpty) {
        if (xEmpty && yEmpty) return a.index - b.index;
        return xEmpty ? 1 : -1; // empty cells last either way
      }
      var order = numeric ? x - y : (x < y ? -1 : x > y ? 1 : 0);
      return order ? sign * order : a.index - b.index;
    };
  }

  function render() {
    var rows = data.rows.map(function (cells, index) {
      var row = cells.slice();
      row.index = index;
      return row;
    });
    var q = state.q.toLowerCase();
    var statusAt = data.columns.indexOf('status');
    var fileAt = data.columns.indexOf('file');
    var reasonAt = data.columns.indexOf('reason');
    if (figuresBox) figuresBox.checked = state.figures;
    table.classList.toggle('figures', state.figures);
    rows = rows.filter(function (row) {
      if (state.status && row[statusAt] !== state.status) return false;
      if (!q) return true;
      return String(row[fileAt]).toLowerCase().indexOf(q) >= 0 ||
             String(row[reasonAt]).toLowerCase().indexOf(q) >= 0;
    });
    if (state.sort) {
      var at = data.columns.indexOf(state.sort);
      rows.sort(compare(at, data.numeric[at], state.descending));
    }
    var fragment = document.createDocumentFragment();
    rows.forEach(function (row) {
      var tr = document.createElement('tr');
      for (var i = 0; i < data.columns.length; i++) {
        var td = document.createElement('td');
        var value = row[i];
        td.textContent = value === null ? '' : String(value);
        var classes = [];
        if (data.numeric[i]) classes.push('n');
        if (data.figures[i]) classes.push('fig');
        if (i === fileAt || i === reasonAt) classes.push('wrap');
        td.className = classes.join(' ');
        tr.appendChild(td);
      }
      fragment.appendChild(tr);
    });
    body.replaceChildren(fragment);
    shown.textContent = rows.length + ' of ' + data.rows.length + ' rows shown';
    heads.forEach(function (th) {
      var name = th.getAttribute('data-column');
      th.setAttribute('aria-sort', name !== state.sort ? 'none' :
                      state.descending ? 'descending' : 'ascending');
    });
  }

  heads.forEach(function (th) {
    th.addEventListener('click', function () {
      var name = th.getAttribute('data-column');
      state.descending = state.sort === name ? !state.descending : false;
      state.sort = name;
      writeHash();
      render();
    });
  });
  search.addEventListener('input', function () { state.q = search.value; writeHash(); render(); });
  statusPick.addEventListener('change', function () {
    state.status = statusPick.value; writeHash(); render();
  });
  if (figuresBox) figuresBox.addEventListener('change', function () {
    state.figures = figuresBox.checked; writeHash(); render();
  });
  window.addEventListener('hashchange', function () { readHash(); render(); });
  readHash();
  render();
})();
"""
