#include "output/reports.h"

#include <algorithm>

#include "measure/library_internals.h"
#include "output/text_escape.h"

namespace zorv_tool {
namespace {

constexpr std::size_t kFirstDetail = 11;  // columns before the details
constexpr std::size_t kStatusColumn = 10;

// Columns that hold numbers (written unquoted in JSON, right-aligned in tables).
bool Numeric(const std::string& name) {
  return name != "file" && name != "status" && name != "ring_status" && name != "reason";
}

std::string Num(bool present, int v) {
  return present ? std::to_string(v) : std::string();
}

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

std::vector<std::string> ColumnNames(bool details) {
  std::vector<std::string> names = {"file",     "width",      "height",   "threshold",
                                    "coverage", "offset_x",   "offset_y", "mean",
                                    "variance", "ring_score", "status"};
  if (details)
    for (const char* n : {"low_max", "trough", "peak_sum", "peak_radius", "ring_status",
                          "saturated_samples", "low_saturated", "crop_width", "crop_height"})
      names.emplace_back(n);
  names.emplace_back("finger_position");
  names.emplace_back("reason");
  return names;
}

std::vector<std::string> Cells(const Measurement& m, bool details) {
  const bool measured = m.status != Status::kError;
  const bool sized = measured || m.width > 0;  // an error after the header was read
  std::vector<std::string> c = {Printable(m.file, false),
                                Num(sized, m.width),
                                Num(sized, m.height),
                                Num(measured, m.threshold),
                                Num(measured, m.coverage),
                                Num(measured && m.hasOffset, m.offsetX),
                                Num(measured && m.hasOffset, m.offsetY),
                                Num(measured && m.hasStats, m.mean),
                                Num(measured && m.hasStats, m.variance),
                                Num(measured, m.ringScore),
                                StatusName(m.status)};
  if (details) {
    const bool d = measured && m.hasDetails;
    c.push_back(Num(d, m.rings.lowMax));
    c.push_back(Num(d, m.rings.trough));
    c.push_back(Num(d, m.rings.peakSum));
    c.push_back(Num(d, m.rings.peakRadius));
    c.push_back(d ? RingStatusName(m.rings.status) : "");
    c.push_back(Num(d, m.saturatedSamples));
    c.push_back(Num(d, LowRingSaturated(m) ? 1 : 0));
    c.push_back(Num(d, CropSide(m.width)));
    c.push_back(Num(d, CropSide(m.height)));
  }
  // Known from the record even when its image cannot be decoded.
  c.push_back(Num(m.fingerPosition >= 0, m.fingerPosition));
  c.push_back(Printable(m.reason, false));
  return c;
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
  for (std::size_t i = 0; i < names.size(); ++i) out_ << (i ? "," : "") << names[i];
  out_ << "\r\n";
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
    if (Numeric(names[i])) {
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
  const auto cells = Cells(m, details_);
  if (format_ == Format::kTable) {
    TableLine(cells);
  } else if (format_ == Format::kCsv) {
    for (std::size_t i = 0; i < cells.size(); ++i) out_ << (i ? "," : "") << CsvField(cells[i]);
    out_ << "\r\n";
  } else {
    const auto names = ColumnNames(details_);
    out_ << '{';
    for (std::size_t i = 0; i < cells.size(); ++i) {
      out_ << (i ? "," : "") << '"' << names[i] << "\":";
      // Numbers, and a ring status that was not computed, are null when empty.
      if (Numeric(names[i]) || names[i] == "ring_status")
        out_ << (cells[i].empty()            ? "null"
                 : names[i] == "ring_status" ? JsonString(cells[i])
                                             : cells[i]);
      else
        out_ << JsonString(cells[i]);
    }
    out_ << "}\n";
  }
  out_.flush();
}

}  // namespace zorv_tool
