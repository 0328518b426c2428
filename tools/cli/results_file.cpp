#include "cli/results_file.h"

#include <string_view>
#include <unordered_map>

#include "rows/text_escape.h"

namespace zorv_tool {

namespace {

struct Record {
  std::size_t begin = 0, end = 0;  // bytes of the record, its line end included
  std::string name;                // the file cell as written (JSON: still escaped)
  bool error = false;              // its status is error
};

// RFC 4180 records end with CR LF outside quotes; a name may hold a newline
// inside its quotes. Returns the cells.
std::vector<std::string> CsvCells(const std::string& text, std::size_t& pos, bool& whole) {
  std::vector<std::string> cells(1);
  bool quoted = false;
  whole = false;
  while (pos < text.size()) {
    const char c = text[pos++];
    if (quoted) {
      if (c != '"') {
        cells.back() += c;
      } else if (pos < text.size() && text[pos] == '"') {
        cells.back() += '"';
        ++pos;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      cells.emplace_back();
    } else if (c == '\r' && pos < text.size() && text[pos] == '\n') {
      ++pos;
      whole = true;
      return cells;
    } else {
      cells.back() += c;
    }
  }
  return cells;
}

std::vector<Record> CsvRecords(const std::string& text, std::size_t from) {
  std::vector<Record> out;
  const std::size_t status = 10;  // the column before the details
  for (std::size_t pos = from; pos < text.size();) {
    Record r;
    r.begin = pos;
    bool whole = false;
    const std::vector<std::string> cells = CsvCells(text, pos, whole);
    if (!whole) break;  // cut
    r.end = pos;
    r.name = cells[0];
    r.error = cells.size() > status && cells[status] == "error";
    out.push_back(std::move(r));
  }
  return out;
}

// One JSON object a line; a name's newline is escaped, so every LF ends one.
std::vector<Record> JsonRecords(const std::string& text) {
  static const std::string kStart = "{\"file\":\"";
  std::vector<Record> out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t eol = text.find('\n', pos);
    if (eol == std::string::npos) break;  // cut
    Record r;
    r.begin = pos;
    r.end = eol + 1;
    if (text.compare(pos, kStart.size(), kStart) == 0) {
      for (std::size_t i = pos + kStart.size(); i < eol && text[i] != '"'; ++i) {
        if (text[i] == '\\' && i + 1 < eol) r.name += text[i++];
        r.name += text[i];
      }
    }
    r.error = std::string_view(text).substr(pos, eol - pos).find("\"status\":\"error\"") !=
              std::string_view::npos;
    out.push_back(std::move(r));
    pos = eol + 1;
  }
  return out;
}

}  // namespace

KeptRows ReadKeptRows(const std::string& text, Format format, const std::string& header,
                      const std::vector<InputItem>& items) {
  KeptRows kept;
  kept.byItem.resize(items.size());
  std::size_t from = 0;
  if (!header.empty()) {
    // An empty or cut header: nothing was written yet.
    if (text.size() < header.size() && header.compare(0, text.size(), text) == 0) return kept;
    if (text.compare(0, header.size(), header) != 0) {
      kept.error = "its columns are not those of these options";
      return kept;
    }
    from = header.size();
  }
  kept.prefixBytes = from;
  const std::vector<Record> records =
      format == Format::kCsv ? CsvRecords(text, from) : JsonRecords(text);

  // Each row's input: its name is the input's, or the input's followed by
  // the part of the file it holds ("[2]" a page, "#3" a record).
  std::unordered_map<std::string, std::size_t> byName;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string name = Printable(items[i].path, false);
    const std::string json = JsonString(name);
    byName.emplace(format == Format::kCsv ? name : json.substr(1, json.size() - 2), i);
  }
  const auto input = [&](const std::string& name) -> std::size_t {
    if (const auto it = byName.find(name); it != byName.end()) return it->second;
    for (std::size_t cut = name.size(); cut-- > 0;)
      if (name[cut] == '[' || name[cut] == '#')
        if (const auto it = byName.find(name.substr(0, cut)); it != byName.end()) return it->second;
    return items.size();
  };

  // Runs of rows of one input; an input met in two runs is not trusted.
  struct Run {
    std::size_t item, first, last;
  };
  std::vector<Run> runs;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::size_t item = input(records[r].name);
    if (!runs.empty() && runs.back().item == item)
      runs.back().last = r;
    else
      runs.push_back({item, r, r});
  }
  std::vector<int> seen(items.size(), 0);
  for (const Run& run : runs)
    if (run.item < items.size()) ++seen[run.item];
  // The last run may have been cut short: measured again.
  if (!runs.empty()) runs.pop_back();
  bool inPrefix = true;
  for (const Run& run : runs) {
    const bool keep = run.item < items.size() && seen[run.item] == 1;
    inPrefix = inPrefix && keep && run.item == kept.prefixItems;
    if (!keep) continue;
    std::string& rows = kept.byItem[run.item];
    rows.assign(text, records[run.first].begin, records[run.last].end - records[run.first].begin);
    for (std::size_t r = run.first; r <= run.last; ++r) kept.errorRows += records[r].error;
    ++kept.keptItems;
    kept.keptRows += run.last - run.first + 1;
    if (inPrefix) {
      ++kept.prefixItems;
      kept.prefixBytes = records[run.last].end;
    }
  }
  kept.onlyPrefix = kept.keptItems == kept.prefixItems;
  return kept;
}

}  // namespace zorv_tool
