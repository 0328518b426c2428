// An earlier run's results file (CSV or JSON Lines), read back for --resume:
// its whole rows, grouped by the input they came from.
#ifndef ZORV_TOOLS_CLI_RESULTS_FILE_H
#define ZORV_TOOLS_CLI_RESULTS_FILE_H

#include <cstddef>
#include <string>
#include <vector>

#include "cli/input_list.h"
#include "output/reports.h"

namespace zorv_tool {

struct KeptRows {
  std::string error;  // the file is not one of these options' results
  // The rows of each input (their bytes, line ends included), empty where
  // none are kept. Kept are the rows of an input that is still listed and
  // whose rows were all written: rows followed by another input's. The
  // last input of the file may have been cut short, and so is measured again.
  std::vector<std::string> byItem;
  std::size_t keptItems = 0;
  std::size_t keptRows = 0;
  std::size_t errorRows = 0;  // kept rows whose status is error
  // The first `prefixItems` inputs are kept and are, in their order, the
  // rows at the start of the file, which end at byte `prefixBytes` (after
  // the header). `onlyPrefix`: no other input is kept, so the file can be
  // cut there and the rest appended.
  std::size_t prefixItems = 0;
  std::size_t prefixBytes = 0;
  bool onlyPrefix = true;
};

// `text` is the file's content; `header` the header line the format writes
// (empty for JSON Lines). A cut last line is dropped.
KeptRows ReadKeptRows(const std::string& text, Format format, const std::string& header,
                      const std::vector<InputItem>& items);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_RESULTS_FILE_H
