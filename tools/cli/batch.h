// Measures many images on several threads and hands the results back in
// input order.
#ifndef ZORV_TOOLS_CLI_BATCH_H
#define ZORV_TOOLS_CLI_BATCH_H

#include <cstddef>
#include <functional>
#include <vector>

#include "cli/input_list.h"
#include "cli/machine_resources.h"
#include "cli/measure_input.h"
#include "cli/memory_budget.h"
#include "formats/readers.h"
#include "measure/measurement.h"

namespace zorv_tool {

struct BatchOptions {
  MeasureOptions measure;
  ReadLimits limits;
  int jobs = 1;
  // Bytes that the images measured at one time may take together (0: no
  // limit). A worker waits until its image's estimate fits beside the others';
  // an image larger than the whole budget is measured alone.
  std::size_t memoryBudget = 0;
  bool progress = false;          // draw a progress bar on stderr
  bool outputOnTerminal = false;  // rows go to a terminal: the bar steps aside for them
};

// Calls `emit` once per measurement, in the order of `items`, on the calling
// thread. Returns the number of transaction records of other types skipped.
std::size_t RunBatch(const std::vector<InputItem>& items, const BatchOptions& options,
                     const std::function<void(const Measurement&)>& emit);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_BATCH_H
