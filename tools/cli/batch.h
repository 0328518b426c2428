// Measures many images on several threads and hands the results back in
// input order.
#ifndef ZORV_TOOLS_CLI_BATCH_H
#define ZORV_TOOLS_CLI_BATCH_H

#include <functional>
#include <vector>

#include "cli/input_list.h"
#include "measure/measurement.h"
#include "readers/readers.h"

namespace zorv_tool {

struct BatchOptions {
  MeasureOptions measure;
  ReadLimits limits;
  int jobs = 1;
  bool progress = false;  // draw a progress bar on stderr
};

// Reads and measures one input; never throws.
Measurement MeasureInput(const InputItem& item, const MeasureOptions& options,
                         const ReadLimits& limits);

// Calls `emit` once per item, in the order of `items`, on the calling thread.
void RunBatch(const std::vector<InputItem>& items, const BatchOptions& options,
              const std::function<void(const Measurement&)>& emit);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_BATCH_H
