// Fuzz target for the ANSI/NIST-ITL transaction reader: the record structure
// is either refused with a reason or lists images whose data lies inside the
// input; each image then decodes to a consistent picture or is refused.
#include <cstddef>
#include <cstdint>

#include "fuzz_checks.h"
#include "an2/an2_transaction.h"

using zorv_fuzz::kMaxPixels;
using zorv_fuzz::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zorv_tool::An2Transaction transaction;
  const zorv_tool::DecodeStatus parsed = zorv_tool::ParseTransaction(data, size, transaction);
  if (!parsed.ok) {
    Require(!parsed.error.empty());
    return 0;
  }
  zorv_tool::ReadLimits limits;
  limits.maxPixels = kMaxPixels;
  for (const zorv_tool::An2Image& image : transaction.images) {
    Require(image.data >= data && image.size <= size &&
            static_cast<std::size_t>(image.data - data) <= size - image.size);
    Require(!image.name.empty() && image.name[0] == '#');
    zorv_tool::Picture picture;
    const zorv_tool::DecodeStatus s = zorv_tool::DecodeTransactionImage(image, limits, picture);
    if (!s.ok) {
      Require(!s.error.empty());
      continue;
    }
    Require(picture.width == image.width && picture.height == image.height);
    Require(picture.gray.size() == static_cast<std::size_t>(picture.width) * picture.height);
  }
  return 0;
}
