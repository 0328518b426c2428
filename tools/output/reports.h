// Writing measurements as an aligned table, CSV (RFC 4180) or JSON Lines.
// Columns, in order: file, width, height, threshold, coverage, offset_x,
// offset_y, mean, variance, ring_score, status; with details also low_max,
// trough, peak_sum, peak_radius, ring_status, saturated_samples (ring samples
// of radii 1..45 that read 255, of 16,200), low_saturated (1 when the
// strongest low ring is 360 x 255), crop_width, crop_height (the crop Zorv4
// scores: ring scores compare within one crop size); then finger_position (filled
// for finger images of ANSI/NIST-ITL records only); reason always last.
#ifndef ZORV_TOOLS_OUTPUT_REPORTS_H
#define ZORV_TOOLS_OUTPUT_REPORTS_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "measure/measurement.h"

namespace zorv_tool {

enum class Format { kTable, kCsv, kJson };
bool ParseFormat(const std::string& name, Format& out);

// Column names in output order.
std::vector<std::string> ColumnNames(bool details);

// One measurement's cells as text, in column order; an empty string where an
// export reported nothing.
std::vector<std::string> Cells(const Measurement& m, bool details);

class Report {
 public:
  // `fileWidth` is the width of the table's file column (ignored otherwise).
  Report(std::ostream& out, Format format, bool details, std::size_t fileWidth = 24);
  void Header();
  void Row(const Measurement& m);

 private:
  void TableLine(const std::vector<std::string>& cells);

  std::ostream& out_;
  Format format_;
  bool details_;
  std::vector<std::size_t> widths_;
};

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_OUTPUT_REPORTS_H
