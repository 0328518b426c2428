// The rows `zorv measure` writes for its measurements, in CSV (RFC 4180) and
// JSON Lines; the tool's table and the C interface's formatting use these.
// Columns, in order: file, width, height, threshold, coverage, offset_x,
// offset_y, mean, variance, ring_score, status; with details also low_max,
// trough, peak_sum, peak_radius, ring_status, saturated_samples (ring samples
// of radii 1..45 that read 255, of 16,200), low_saturated (1 when the
// strongest low ring is 360 x 255), crop_width, crop_height (the crop Zorv4
// scores: ring scores compare within one crop size); then finger_position
// (filled for finger images of ANSI/NIST-ITL records only); reason always last.
#ifndef ZORV_READERS_ROWS_RECORD_ROWS_H
#define ZORV_READERS_ROWS_RECORD_ROWS_H

#include <string>
#include <vector>

#include "measure/measurement.h"

namespace zorv_tool {

// Column names in output order.
std::vector<std::string> ColumnNames(bool details);

// Columns that hold numbers (unquoted in JSON, right-aligned in tables).
bool IsNumericColumn(const std::string& name);

// One measurement's cells as text, in column order; an empty string where an
// export reported nothing.
std::vector<std::string> Cells(const Measurement& m, bool details);

// The CSV header, a CSV row and a JSON object, each without its line end.
std::string CsvHeader(bool details);
std::string CsvRow(const Measurement& m, bool details);
std::string JsonRow(const Measurement& m, bool details);

}  // namespace zorv_tool

#endif  // ZORV_READERS_ROWS_RECORD_ROWS_H
