// An earlier run's results file (CSV or JSON Lines), read back to resume the
// run: the whole rows of each input it already holds.
#ifndef ZORV_READERS_ROWS_RESUME_ROWS_H
#define ZORV_READERS_ROWS_RESUME_ROWS_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zorv_tool {

struct KeptInput {
  std::size_t begin = 0, end = 0;  // its rows' bytes, line ends included; empty: measure again
  std::size_t rows = 0;
  std::size_t errors = 0;  // of them, rows whose status is error
};

struct KeptRows {
  std::string error;  // the file is not one of these options' results
  // Kept are the rows of an input that is still listed and whose rows were
  // all written: rows followed by another input's. The last input of the
  // file may have been cut short, and so is measured again; so is an input
  // met in two places.
  std::vector<KeptInput> inputs;
  std::size_t keptInputs = 0;
  // The first `prefixInputs` inputs are kept and are, in their order, the
  // rows at the start of the file, which end at byte `prefixBytes` (after
  // the header). `onlyPrefix`: no other input is kept, so the file can be
  // cut there and the rest appended.
  std::size_t prefixInputs = 0;
  std::size_t prefixBytes = 0;
  bool onlyPrefix = true;
};

// `names` are the run's inputs in its order; `json` for JSON Lines, else CSV
// with the header of `details`. A cut last line is dropped.
KeptRows FindKeptRows(std::string_view text, bool json, bool details,
                      const std::vector<std::string>& names);

}  // namespace zorv_tool

#endif  // ZORV_READERS_ROWS_RESUME_ROWS_H
