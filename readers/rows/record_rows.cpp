/*
 * Turns one Measurement into a row of text cells and writes it as CSV or JSON. ColumnNames and
 * Cells build two parallel lists, matched by position alone, and both writers take their values
 * from Cells. A value that was not obtained is an empty cell, which JsonRow turns into null for
 * numeric columns and the ring status. Header and rows must be made with the same details flag.
 */
#include "rows/record_rows.h"

#include "measure/library_internals.h"
#include "rows/text_escape.h"

namespace zorv_tool {
namespace {

// An empty cell keeps a missing value apart from a real 0.
std::string Num(bool present, int v) {
  return present ? std::to_string(v) : std::string();
}

}  // namespace

// A column added or moved here needs the same change in Cells, and a text column also belongs in
// IsNumericColumn's list.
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

// Works by exclusion: a name not listed here counts as numeric, and JsonRow writes its cell
// without quotes.
bool IsNumericColumn(const std::string& name) {
  return name != "file" && name != "status" && name != "ring_status" && name != "reason";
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
    // Details may be asked for in the row but not have been measured; the cells are then still
    // added, empty, so that the columns stay aligned.
    const bool d = measured && m.hasDetails;
    c.push_back(Num(d, m.rings.lowMax));
    c.push_back(Num(d, m.rings.trough));
    c.push_back(Num(d, m.rings.peakSum));
    c.push_back(Num(d, m.rings.peakRadius));
    c.push_back(d ? RingStatusName(m.rings.status) : "");
    c.push_back(Num(d, m.saturatedSamples));
    c.push_back(Num(d, LowRingSaturated(m) ? 1 : 0));
    // The crop is worked out again from the image's sides, as Measurement does not store it: a
    // width of 300 gives 256.
    c.push_back(Num(d, CropSide(m.width)));
    c.push_back(Num(d, CropSide(m.height)));
  }
  // Known from the record even when its image cannot be decoded.
  c.push_back(Num(m.fingerPosition >= 0, m.fingerPosition));
  c.push_back(Printable(m.reason, false));
  return c;
}

std::string CsvHeader(bool details) {
  std::string line;
  for (const auto& name : ColumnNames(details)) line += (line.empty() ? "" : ",") + name;
  return line;
}

std::string CsvRow(const Measurement& m, bool details) {
  std::string line;
  const auto cells = Cells(m, details);
  // The comma depends on the index and not on an empty line, as in CsvHeader, because the first
  // cell may itself be empty.
  for (std::size_t i = 0; i < cells.size(); ++i) line += (i ? "," : "") + CsvField(cells[i]);
  return line;
}

std::string JsonRow(const Measurement& m, bool details) {
  const auto names = ColumnNames(details);
  const auto cells = Cells(m, details);
  std::string line = "{";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Column names are the fixed ones from ColumnNames, so they go in without escaping.
    line += (i ? ",\"" : "\"") + names[i] + "\":";
    // Numbers, and a ring status that was not computed, are null when empty.
    if (IsNumericColumn(names[i]) || names[i] == "ring_status")
      line += cells[i].empty()            ? "null"
              : names[i] == "ring_status" ? JsonString(cells[i])
                                          : cells[i];
    else
      line += JsonString(cells[i]);
  }
  return line + "}";
}

}  // namespace zorv_tool
