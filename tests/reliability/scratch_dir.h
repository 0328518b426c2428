// A private folder for the files that SaveBitmap writes in these tests, and
// the helpers to call it and read the result back.
#ifndef ZORV_TESTS_RELIABILITY_SCRATCH_DIR_H
#define ZORV_TESTS_RELIABILITY_SCRATCH_DIR_H

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "zorv.h"

namespace zorv_test {

class ScratchDir {
 public:
  // Memory-backed /dev/shm where there is one: the sweeps write thousands of
  // small files, which a journalling disk makes slow.
  ScratchDir() {
#ifdef _WIN32
    // No mkdtemp on Windows: a random name, created only if it is new.
    std::random_device rd;
    std::error_code ec;
    const auto base = std::filesystem::temp_directory_path(ec);
    for (int attempt = 0; attempt < 100 && !ec; ++attempt) {
      const auto dir = base / ("zorv-rel-" + std::to_string(rd()));
      if (std::filesystem::create_directory(dir, ec)) {
        path_ = dir.generic_string();
        return;
      }
    }
#else
    const char* env = std::getenv("TMPDIR");
    for (const std::string& base :
         {std::string("/dev/shm"), std::string(env && *env ? env : "/tmp")}) {
      std::string pattern = base + "/zorv-rel-XXXXXX";
      if (mkdtemp(pattern.data())) {
        path_ = pattern;
        return;
      }
    }
#endif
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  bool ok() const {
    return !path_.empty();
  }
  std::string File(const std::string& name) const {
    return path_ + "/" + name;
  }

 private:
  std::string path_;
};

// The file's bytes; empty and `exists` false when there is no file.
inline std::vector<std::uint8_t> ReadAll(const std::string& path, bool* exists = nullptr) {
  std::ifstream in(path, std::ios::binary);
  if (exists) *exists = static_cast<bool>(in);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
}

// SaveBitmap's result, then the bytes it wrote (after removing any old file).
inline std::vector<std::uint8_t> SaveAndRead(const std::uint8_t* data, const std::string& path,
                                             int flip, int w, int h, int* result = nullptr) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
  const int r = SaveBitmap(data, path.c_str(), flip, w, h);
  if (result) *result = r;
  return ReadAll(path);
}

}  // namespace zorv_test

#endif  // ZORV_TESTS_RELIABILITY_SCRATCH_DIR_H
