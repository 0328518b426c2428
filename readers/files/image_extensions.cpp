/*
 * Keeps the file endings a folder walk accepts in one comma-separated string and tests an
 * extension against whole entries of it, so ".jp" does not match although ".jpg" and ".jp2" begin
 * with it.
 */
#include "files/image_extensions.h"

#include <cstring>

namespace zorv_tool {

// clang-format off
const char* ImageExtensionList() {
  return ".pgm,.pnm,.ppm,.bmp,.png,.tif,.tiff"  // netpbm, BMP, PNG, TIFF
         ",.wsq"                                // WSQ
         ",.an2,.eft,.int"                      // ANSI/NIST-ITL transactions
         ",.jpg,.jpeg"                          // JPEG
         ",.jp2,.j2k,.jpf,.jpx";                // JPEG 2000
}
// clang-format on

bool IsImageExtension(const std::string& extension) {
  if (extension.empty()) return false;
  for (const char* p = ImageExtensionList();;) {
    const char* end = std::strchr(p, ',');
    // The last entry has no comma after it, so its length runs to the terminator.
    const std::size_t n = end ? static_cast<std::size_t>(end - p) : std::strlen(p);
    if (extension.size() == n && extension.compare(0, n, p, n) == 0) return true;
    if (!end) return false;
    p = end + 1;
  }
}

}  // namespace zorv_tool
