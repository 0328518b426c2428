// Fuzz target for SaveBitmap: sizes (negative and zero included), flip and
// pixel bytes from the input, the buffer exactly height * RowStride bytes.
// The file written must equal, byte for byte, the file assembled here from
// the field layout of an 8-bit grayscale BMP, independently of the library's
// own header code; rejected arguments must leave no file behind.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "zorv.h"

namespace {

constexpr int kMaxSide = 64;

void Require(bool ok) {
  if (!ok) __builtin_trap();
}

int Side(std::int16_t raw) {
  return raw > 0 ? 1 + (raw - 1) % kMaxSide : raw;
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// File header, info header, gray palette, then the stored rows in file order.
std::vector<std::uint8_t> Reference(const std::uint8_t* data, int w, int h, bool flip) {
  const std::uint32_t stride = static_cast<std::uint32_t>((w + 3) / 4 * 4);
  const std::uint32_t pixels = stride * static_cast<std::uint32_t>(h);
  std::vector<std::uint8_t> f;
  f.push_back('B');
  f.push_back('M');
  Put(f, pixels + 1078, 4);  // bfSize
  Put(f, 0, 2);              // bfReserved1
  Put(f, 0, 2);              // bfReserved2
  Put(f, 1078, 4);           // bfOffBits
  Put(f, 40, 4);             // biSize
  Put(f, static_cast<std::uint32_t>(w), 4);
  Put(f, static_cast<std::uint32_t>(h), 4);
  Put(f, 1, 2);                                          // biPlanes
  Put(f, 8, 2);                                          // biBitCount
  for (int field = 0; field < 6; ++field) Put(f, 0, 4);  // compression .. clrImportant
  for (int i = 0; i < 256; ++i) {
    f.push_back(static_cast<std::uint8_t>(i));
    f.push_back(static_cast<std::uint8_t>(i));
    f.push_back(static_cast<std::uint8_t>(i));
    f.push_back(0);
  }
  for (int r = 0; r < h; ++r) {
    const int stored = flip ? h - 1 - r : r;
    const std::uint8_t* row = data + static_cast<std::size_t>(stored) * stride;
    f.insert(f.end(), row, row + stride);
  }
  return f;
}

bool ReadFile(const std::string& path, std::vector<std::uint8_t>& out) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  out.clear();
  std::uint8_t chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    out.insert(out.end(), chunk, chunk + got);
  std::fclose(file);
  return true;
}

const std::string& OutputPath() {
  static const std::string path = [] {
    const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    return std::string(dir) + "/zorv-save-bitmap-fuzz-" + std::to_string(getpid()) + ".bmp";
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* in, std::size_t size) {
  if (size < 9) return 0;
  std::int16_t rawW, rawH;
  std::int32_t flip;
  std::memcpy(&rawW, in, 2);
  std::memcpy(&rawH, in + 2, 2);
  std::memcpy(&flip, in + 4, 4);
  const bool nullData = (in[8] & 1) != 0;
  const int w = Side(rawW), h = Side(rawH);
  in += 9;
  size -= 9;

  const std::size_t bytes = w > 0 && h > 0 ? static_cast<std::size_t>(h) * ((w + 3) / 4 * 4) : 0;
  std::unique_ptr<std::uint8_t[]> buf(new std::uint8_t[bytes]);
  for (std::size_t i = 0; i < bytes; ++i) buf[i] = size ? in[i % size] : 0;

  const std::string& path = OutputPath();
  std::remove(path.c_str());
  Require(SaveBitmap(nullData ? nullptr : buf.get(), path.c_str(), flip, w, h) == 0);

  std::vector<std::uint8_t> file;
  const bool written = ReadFile(path, file);
  std::remove(path.c_str());
  if (w < 0 || h < 0 || (nullData && bytes > 0)) {
    Require(!written);
    return 0;
  }
  Require(written);
  Require(file == Reference(buf.get(), w < 0 ? 0 : w, h < 0 ? 0 : h, flip != 0));
  return 0;
}
