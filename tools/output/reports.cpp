#include "output/reports.h"

#include <algorithm>

#include "rows/record_rows.h"
#include "rows/text_escape.h"

namespace zorv_tool {
namespace {

constexpr std::size_t kFirstDetail = 11;  // columns before the details
constexpr std::size_t kStatusColumn = 10;

}  // namespace

bool ParseFormat(const std::string& name, Format& out) {
  if (name == "table")
    out = Format::kTable;
  else if (name == "csv")
    out = Format::kCsv;
  else if (name == "json")
    out = Format::kJson;
  else
    return false;
  return true;
}

Report::Report(std::ostream& out, Format format, bool details, std::size_t fileWidth)
    : out_(out), format_(format), details_(details) {
  for (const auto& name : ColumnNames(details))
    widths_.push_back(std::max<std::size_t>(name.size(), 4));
  widths_[0] = std::max(widths_[0], fileWidth);
  widths_[kStatusColumn] = std::max<std::size_t>(widths_[kStatusColumn], 13);  // no_dark_pixel
  if (details) widths_[kFirstDetail + 4] = 11;                                 // ring_status
}

void Report::Header() {
  if (format_ == Format::kJson) return;
  const auto names = ColumnNames(details_);
  if (format_ == Format::kTable) {
    TableLine(names);
    return;
  }
  out_ << CsvHeader(details_) << "\r\n";
}

void Report::TableLine(const std::vector<std::string>& cells) {
  const auto names = ColumnNames(details_);
  std::string line;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const bool last = i + 1 == cells.size();
    // Control characters would break the row; pad by what a terminal shows.
    std::string cell = cells[i].empty() && !last ? "-" : Printable(cells[i], true);
    const std::size_t shown = DisplayWidth(cell);
    const std::size_t pad = widths_[i] > shown ? widths_[i] - shown : 0;
    if (i) line += "  ";
    if (IsNumericColumn(names[i])) {
      line += std::string(pad, ' ') + cell;
    } else {
      line += cell;
      if (!last) line += std::string(pad, ' ');
    }
  }
  while (!line.empty() && line.back() == ' ') line.pop_back();
  out_ << line << '\n';
}

void Report::Row(const Measurement& m) {
  if (format_ == Format::kTable)
    TableLine(Cells(m, details_));
  else if (format_ == Format::kCsv)
    out_ << CsvRow(m, details_) << "\r\n";
  else
    out_ << JsonRow(m, details_) << '\n';
  out_.flush();
}

}  // namespace zorv_tool
