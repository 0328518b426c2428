// Reading and measuring one input of the batch, within the memory budget.
#ifndef ZORV_TOOLS_CLI_MEASURE_INPUT_H
#define ZORV_TOOLS_CLI_MEASURE_INPUT_H

#include <cstddef>
#include <vector>

#include "cli/input_list.h"
#include "cli/memory_budget.h"
#include "formats/readers.h"
#include "measure/measurement.h"

namespace zorv_tool {

// Reads and measures one input, one measurement per picture of the file (the
// pages of a multi-page TIFF are named file[2], file[3], ...; the finger
// images of an ANSI/NIST-ITL transaction file#IDC, with their finger
// position, and `otherRecords` gets the count of the transaction's records of
// other types); never throws. With a budget, the file's bytes are held from it
// before they are read; once a reader knows a picture's size, its decoding and
// measuring too. When that does not fit beside the others, everything is given
// back and the file is read again after waiting for the whole need.
std::vector<Measurement> MeasureInput(const InputItem& item, const MeasureOptions& options,
                                      const ReadLimits& limits, std::size_t* otherRecords = nullptr,
                                      MemoryBudget* budget = nullptr);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_MEASURE_INPUT_H
