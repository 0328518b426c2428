// Reading and measuring one input of the batch, within the memory budget.
#ifndef ZORV_TOOLS_CLI_MEASURE_INPUT_H
#define ZORV_TOOLS_CLI_MEASURE_INPUT_H

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "cli/memory_budget.h"
#include "files/input_list.h"
#include "formats/readers.h"
#include "measure/measurement.h"

namespace zorv_tool {

// A transaction read, whose finger images are still to measure.
struct TransactionRecords {
  std::string path;
  std::vector<std::uint8_t> bytes;
  std::size_t count = 0;  // its finger images
};

// Reads and measures one input, one measurement per picture of the file (the
// pages of a multi-page TIFF are named file[2], file[3], ...; the finger
// images of an ANSI/NIST-ITL transaction file#IDC, with their finger
// position, and `otherRecords` gets the count of the transaction's records of
// other types); never throws. With a budget, the file's bytes are held from it
// before they are read; once a reader knows a picture's size, its decoding and
// measuring too. When that does not fit beside the others, everything is given
// back and the file is read again after waiting for the whole need.
//
// With `records`, a transaction of more than one finger image is not measured
// here: its bytes and records are handed back there (and nothing returned),
// so that its records can be measured on several threads with MeasureRecord.
std::vector<Measurement> MeasureInput(const InputItem& item, const MeasureOptions& options,
                                      const ReadLimits& limits, std::size_t* otherRecords = nullptr,
                                      MemoryBudget* budget = nullptr,
                                      std::shared_ptr<TransactionRecords>* records = nullptr);

// Decodes and measures finger image `index` of a transaction, as MeasureInput
// would; with a budget, its file's bytes and the picture's need are held
// while it works.
Measurement MeasureRecord(const TransactionRecords& records, std::size_t index,
                          const MeasureOptions& options, const ReadLimits& limits,
                          MemoryBudget* budget = nullptr);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_MEASURE_INPUT_H
