"""Reading a report page back in tests: a strict HTML walk that checks the
nesting and collects tables, images, links and scripts."""

import html.parser

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}


class Page(html.parser.HTMLParser):
    """tables: {id: [[cell text, ...] per row]} (header row included);
    images / links: src / href values; scripts: (attributes, text) pairs;
    problems: nesting faults found while reading."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.tables, self.images, self.links, self.scripts, self.problems = {}, [], [], [], []
        self.ids = set()
        self.root_attributes = {}
        self.texts = {}  # id -> text content of that element
        self._open_ids = []  # (id, stack depth, parts)
        self._stack, self._table, self._row, self._cell, self._script = [], None, None, None, None
        self.feed(text)
        self.close()
        if self._stack:
            self.problems.append(f"unclosed: {self._stack}")

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "html":
            self.root_attributes = attrs
        if "id" in attrs:
            if attrs["id"] in self.ids:
                self.problems.append(f"id twice: {attrs['id']}")
            self.ids.add(attrs["id"])
        if tag not in VOID:
            self._stack.append(tag)
            if "id" in attrs:
                self._open_ids.append((attrs["id"], len(self._stack), []))
        if tag == "table":
            self._table = self.tables.setdefault(attrs.get("id", f"table{len(self.tables)}"), [])
        elif tag == "tr" and self._table is not None:
            self._row = []
            self._table.append(self._row)
        elif tag in ("td", "th") and self._row is not None:
            self._cell = []
        elif tag == "br" and self._cell is not None:
            self._cell.append("\n")
        elif tag == "img":
            self.images.append(attrs.get("src"))
        elif tag == "a" and "href" in attrs:
            self.links.append(attrs["href"])
        elif tag == "script":
            self._script = (attrs, [])

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self._stack or self._stack[-1] != tag:
            self.problems.append(f"</{tag}> closes {self._stack[-1:]}")
            return
        if self._open_ids and self._open_ids[-1][1] == len(self._stack):
            name, _, parts = self._open_ids.pop()
            self.texts[name] = "".join(parts)
        self._stack.pop()
        if tag in ("td", "th") and self._cell is not None:
            self._row.append("".join(self._cell))
            self._cell = None
        elif tag == "tr":
            self._row = None
        elif tag == "table":
            self._table = None
        elif tag == "script":
            self.scripts.append((self._script[0], "".join(self._script[1])))
            self._script = None

    def handle_data(self, data):
        for _, _, parts in self._open_ids:
            parts.append(data)
        if self._script is not None:
            self._script[1].append(data)
        elif self._cell is not None:
            self._cell.append(data)

    def column(self, table, name):
        """The cells of column `name` (by header text) below the header row;
        rows of another length (a group's heading, the notes under a row)
        are left out."""
        rows = self.tables[table]
        at = rows[0].index(name)
        return [row[at] for row in rows[1:] if len(row) == len(rows[0])]

    def notes(self, table):
        """The text of the rows under the prints of a table: {rank: text}."""
        rows, out, rank = self.tables[table], {}, None
        for row in rows[1:]:
            if len(row) == len(rows[0]):
                rank = row[0]
            elif len(row) == 2 and rank is not None:
                out[rank] = row[1]
        return out
