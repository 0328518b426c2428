// Measurements as the records of zorv_io.h and back: the tool's rows pass
// through these records, so that the tool and every other host of the C
// interface get the same bytes.
#ifndef ZORV_READERS_API_RECORD_CONVERSION_H
#define ZORV_READERS_API_RECORD_CONVERSION_H

#include <cstddef>
#include <string>

#include "measure/measurement.h"
#include "zorv_io.h"

namespace zorv_tool {

// Copies `text` into `out` of `size` bytes, NUL-terminated. A longer text is
// cut at a character boundary and ends in "...", the same on every run.
void CopyText(const std::string& text, char* out, std::size_t size);

// m.file is the record's name part. Allocates nothing.
void ToRecord(const Measurement& m, zorv_io_record& record);

// False for a record whose status or ring status is not one of the header's.
bool FromRecord(const zorv_io_record& record, const std::string& name, Measurement& m);

}  // namespace zorv_tool

#endif  // ZORV_READERS_API_RECORD_CONVERSION_H
