// Fuzz target for the ANSI/NIST-ITL transaction reader through the C
// interface of zorv_io: the record structure is either refused with a reason
// or gives its finger images in order, each named "#IDC" or "#IDC@N" with a
// finger position, decoded to a consistent picture or refused with a reason
// of its own; measuring the bytes gives one record per image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_checks.h"
#include "zorv_io.h"

using zorv_fuzz::kMaxPixels;
using zorv_fuzz::OneLineReason;
using zorv_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorv_io_limits limits;
  zorv_io_limits_init(&limits);
  limits.max_pixels = kMaxPixels;
  zorv_io_file* file = nullptr;
  const int status = zorv_io_decode(data, size, &limits, &file);
  if (status == ZORV_IO_E_NO_MEMORY) return 0;
  Require(file != nullptr);
  const std::size_t pictures = zorv_io_picture_count(file);
  Require(zorv_io_file_other_records(file) == zorv_io_other_records(data, size) ||
          status == ZORV_IO_E_REFUSED);
  if (status == ZORV_IO_E_REFUSED) Require(OneLineReason(zorv_io_file_reason(file)));
  for (std::size_t i = 0; i < pictures; ++i) {
    int width = 0, height = 0, finger = -2;
    const char* part = nullptr;
    const char* reason = nullptr;
    Require(zorv_io_picture_info(file, i, &width, &height, &part, &finger, &reason) == ZORV_IO_OK);
    // A picture of another format (the input mutated away from a
    // transaction) has no name part.
    Require(part[0] == '#' || (pictures == 1 && part[0] == '\0') || part[0] == '[');
    Require(finger >= -1);
    if (*reason) {
      Require(OneLineReason(reason));
      continue;
    }
    Require(width >= 1 && height >= 1 && static_cast<std::int64_t>(width) * height <= kMaxPixels);
  }
  std::vector<zorv_io_record> records(pictures == 0 ? 1 : pictures);
  std::size_t count = 0;
  const int measured =
      zorv_io_measure_bytes(data, size, &limits, nullptr, records.data(), records.size(), &count);
  Require(measured == ZORV_IO_OK || measured == ZORV_IO_E_NO_MEMORY);
  if (measured == ZORV_IO_OK) Require(count == records.size());
  zorv_io_file_free(file);
  return 0;
}
