// Access to the optional folder of real captures (8-bit binary PGM files).
// Tests that use it call GTEST_SKIP() when it is absent.
#ifndef ZORV_TESTS_SUPPORT_REALPRINTS_H
#define ZORV_TESTS_SUPPORT_REALPRINTS_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/test_image.h"

namespace zorv_test {

inline std::filesystem::path RealprintsDir() {
  const char* env = std::getenv("ZORV_REALPRINTS");
  return env ? std::filesystem::path(env) : std::filesystem::path();
}

inline std::vector<std::filesystem::path> RealprintFiles() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  const auto dir = RealprintsDir();
  if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return files;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".pgm") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Reads a P5 file with maxval 255, storing the picture's top row as the last
// stored row (bottom-up, as a BMP pixel array). Returns false on any fault.
inline bool ReadPgm(const std::filesystem::path& path, TestImage& img) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, maxval = 0;
  if (!(in >> magic >> w >> h >> maxval) || magic != "P5" || maxval != 255 || w <= 0 || h <= 0)
    return false;
  in.get();
  std::vector<char> raw(static_cast<std::size_t>(w) * h);
  if (!in.read(raw.data(), static_cast<std::streamsize>(raw.size()))) return false;
  img = Filled(w, h, 0);
  for (int r = 0; r < h; ++r)
    for (int x = 0; x < w; ++x)
      img.at(x, h - 1 - r) = static_cast<std::uint8_t>(raw[static_cast<std::size_t>(r) * w + x]);
  return true;
}

}  // namespace zorv_test

#endif  // ZORV_TESTS_SUPPORT_REALPRINTS_H
