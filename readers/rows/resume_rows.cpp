#include "rows/resume_rows.h"

#include <string_view>
#include <unordered_map>

#include "rows/record_rows.h"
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
std::vector<std::string> CsvCells(std::string_view text, std::size_t& pos, bool& whole) {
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

std::vector<Record> CsvRecords(std::string_view text, std::size_t from) {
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
std::vector<Record> JsonRecords(std::string_view text) {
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
    r.error = text.substr(pos, eol - pos).find("\"status\":\"error\"") != std::string_view::npos;
    out.push_back(std::move(r));
    pos = eol + 1;
  }
  return out;
}

}  // namespace

KeptRows FindKeptRows(std::string_view text, bool json, bool details,
                      const std::vector<std::string>& names) {
  KeptRows kept;
  kept.inputs.resize(names.size());
  std::size_t from = 0;
  if (!json) {
    const std::string header = CsvHeader(details) + "\r\n";
    // An empty or cut header: nothing was written yet.
    if (text.size() < header.size() && header.compare(0, text.size(), text) == 0) return kept;
    if (text.compare(0, header.size(), header) != 0) {
      kept.error = "its columns are not those of these options";
      return kept;
    }
    from = header.size();
  }
  kept.prefixBytes = from;
  const std::vector<Record> records = json ? JsonRecords(text) : CsvRecords(text, from);

  // Each row's input: its name is the input's, or the input's followed by
  // the part of the file it holds ("[2]" a page, "#3" a record).
  std::unordered_map<std::string, std::size_t> byName;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string name = Printable(names[i], false);
    const std::string quoted = JsonString(name);
    byName.emplace(json ? quoted.substr(1, quoted.size() - 2) : name, i);
  }
  const auto input = [&](const std::string& name) -> std::size_t {
    if (const auto it = byName.find(name); it != byName.end()) return it->second;
    for (std::size_t cut = name.size(); cut-- > 0;)
      if (name[cut] == '[' || name[cut] == '#')
        if (const auto it = byName.find(name.substr(0, cut)); it != byName.end()) return it->second;
    return names.size();
  };

  // Runs of rows of one input.
  struct Run {
    std::size_t input, first, last;
  };
  std::vector<Run> runs;
  for (std::size_t r = 0; r < records.size(); ++r) {
    const std::size_t i = input(records[r].name);
    if (!runs.empty() && runs.back().input == i)
      runs.back().last = r;
    else
      runs.push_back({i, r, r});
  }
  std::vector<int> seen(names.size(), 0);
  for (const Run& run : runs)
    if (run.input < names.size()) ++seen[run.input];
  if (!runs.empty()) runs.pop_back();  // may have been cut short
  bool inPrefix = true;
  for (const Run& run : runs) {
    const bool keep = run.input < names.size() && seen[run.input] == 1;
    inPrefix = inPrefix && keep && run.input == kept.prefixInputs;
    if (!keep) continue;
    KeptInput& k = kept.inputs[run.input];
    k.begin = records[run.first].begin;
    k.end = records[run.last].end;
    k.rows = run.last - run.first + 1;
    for (std::size_t r = run.first; r <= run.last; ++r) k.errors += records[r].error;
    ++kept.keptInputs;
    if (inPrefix) {
      ++kept.prefixInputs;
      kept.prefixBytes = k.end;
    }
  }
  kept.onlyPrefix = kept.keptInputs == kept.prefixInputs;
  return kept;
}

}  // namespace zorv_tool
