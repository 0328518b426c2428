// What the image reader fuzz targets share: a check that stops the fuzzer at
// the faulty input, the pixel limit they decode with, and the shape of a
// reason.
#ifndef ZORV_FUZZ_FUZZ_CHECKS_H
#define ZORV_FUZZ_FUZZ_CHECKS_H

#include <cstdint>
#include <cstring>

#include "zorv_io.h"

namespace zorv_fuzz {

inline void Require(bool ok) {
  if (!ok) __builtin_trap();
}

// Small enough that a lying header cannot make a legitimate giant allocation
// look like a fault under -malloc_limit_mb.
constexpr std::int64_t kMaxPixels = std::int64_t{1} << 22;

// A reason is one line of text that fits a record.
inline bool OneLineReason(const char* reason) {
  const std::size_t n = std::strlen(reason);
  if (n == 0 || n >= ZORV_IO_REASON_SIZE) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (reason[i] == '\n' || reason[i] == '\r') return false;
  return true;
}

}  // namespace zorv_fuzz

#endif  // ZORV_FUZZ_FUZZ_CHECKS_H
