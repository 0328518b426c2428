// Writing measurements as an aligned table, CSV (RFC 4180) or JSON Lines;
// the columns and the CSV and JSON rows are the readers' (rows/record_rows.h).
#ifndef ZORV_TOOLS_OUTPUT_REPORTS_H
#define ZORV_TOOLS_OUTPUT_REPORTS_H

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "measure/measurement.h"
#include "rows/record_rows.h"

namespace zorv_tool {

enum class Format { kTable, kCsv, kJson };
bool ParseFormat(const std::string& name, Format& out);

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
