#include "bench_images.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "formats/readers.h"
#include "zorv.h"

namespace zorv_bench {

namespace {

int Stride(int width) {
  return (width + 3) / 4 * 4;
}

// xorshift32: a fixed sequence on every platform, unlike std distributions.
struct Xorshift {
  std::uint32_t state;
  std::uint32_t Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

std::string RealprintsDir() {
  if (const char* env = std::getenv("ZORV_REALPRINTS")) return env;
#ifdef ZORV_BENCH_REALPRINTS_DIR
  return ZORV_BENCH_REALPRINTS_DIR;
#else
  return std::string();
#endif
}

}  // namespace

BenchImage SyntheticPrint(int width, int height, std::uint32_t seed) {
  BenchImage img;
  img.name = "synth" + std::to_string(width) + "x" + std::to_string(height);
  img.width = width;
  img.height = height;
  img.bytes.assign(static_cast<std::size_t>(height) * Stride(width), 0);
  Xorshift rng{seed};
  const double cx = width / 2.0, cy = height / 2.0;
  const double ax = 0.42 * width, ay = 0.45 * height;
  const double period = 8.5;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double dx = (x - cx) / ax, dy = (y - cy) / ay;
      double value = 215.0;
      if (dx * dx + dy * dy <= 1.0) {
        const double phi = 0.6 + 0.004 * (x + 0.5 * y);
        const double along = x * std::cos(phi) + y * std::sin(phi);
        value = 120.0 + 85.0 * std::cos(2.0 * 3.14159265358979 * along / period);
      }
      value += static_cast<double>(rng.Next() % 25) - 12.0;
      if (value < 0.0) value = 0.0;
      if (value > 255.0) value = 255.0;
      img.bytes[static_cast<std::size_t>(y) * Stride(width) + x] = static_cast<std::uint8_t>(value);
    }
  }
  img.threshold = PreZorv(img.data(), width, height);
  return img;
}

bool ReadImage(const std::string& path, const std::string& name, BenchImage& out) {
  zorv_tool::Picture picture;
  if (!zorv_tool::ReadImageFile(path, zorv_tool::ReadLimits{}, picture).ok) return false;
  zorv_tool::PixelBuffer buffer = zorv_tool::ToBuffer(picture, zorv_tool::RowOrder::kBottomUp);
  out.name = name;
  out.width = buffer.width;
  out.height = buffer.height;
  out.bytes = std::move(buffer.bytes);
  out.threshold = PreZorv(out.data(), out.width, out.height);
  return true;
}

std::vector<BenchImage> BenchImages() {
  std::vector<BenchImage> images;
  // Swipe and small press sensors, then square crops of 256 to 2048; the
  // seeds of the first three sizes benchmarked are kept.
  const struct {
    int width, height;
    std::uint32_t seed;
  } prints[] = {{288, 118, 0x2513u},  {152, 309, 0x2512u},   {216, 235, 0x2514u},
                {100, 1151, 0x2515u}, {256, 256, 0x2510u},   {300, 400, 0x2511u},
                {512, 512, 0x2516u},  {1024, 1024, 0x2517u}, {2048, 2048, 0x2518u}};
  for (const auto& p : prints) images.push_back(SyntheticPrint(p.width, p.height, p.seed));
  const std::string dir = RealprintsDir();
  if (!dir.empty()) {
    BenchImage real;
    // A press capture of 256x256 and a swipe capture of an awkward size.
    if (ReadImage(dir + "/libfprint_aes3500_cf37c90e.pgm", "real256x256", real))
      images.push_back(real);
    if (ReadImage(dir + "/libfprint_egis0570_df09a628.pgm", "real152x309", real))
      images.push_back(real);
  }
  return images;
}

}  // namespace zorv_bench
