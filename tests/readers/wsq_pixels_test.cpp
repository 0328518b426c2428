// The shipped WSQ decoder against the earlier one, kept in
// tests/readers/wsq_reference: the same outcome and, when both decode, the
// same pixels, by every instruction set this processor runs, on real prints,
// generated prints, the fuzz corpus and mutations of all of them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/wsq_files.h"
#include "formats/readers.h"
#include "readers/wsq_reference/reference_decoder.h"
#include "synth/synth.h"
#include "wsq/wsq_decoder.h"

namespace zorv_tool_test {
namespace {

using zorv::SimdPath;
using zorv_tool::DecodeStatus;
using zorv_tool::Picture;

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::vector<SimdPath> Paths() {
  std::vector<SimdPath> paths;
  for (const SimdPath p :
       {SimdPath::kScalar, SimdPath::kSse2, SimdPath::kAvx2, SimdPath::kAvx512, SimdPath::kNeon})
    if (zorv::SimdPathAvailable(p)) paths.push_back(p);
  return paths;
}

// Decodes `file` both ways; true when the earlier decoder decoded it. Any
// difference of outcome, reason or pixel fails the test, named by `what`.
bool Agree(const std::vector<std::uint8_t>& file, const std::string& what) {
  Picture old;
  const DecodeStatus before = zorv_tool::DecodeWsqReference(file.data(), file.size(), {}, old);
  for (const SimdPath path : Paths()) {
    Picture now;
    const DecodeStatus after = zorv_tool::DecodeWsqWith(file.data(), file.size(), {}, now, path);
    const std::string where = what + " (path " + std::to_string(static_cast<int>(path)) + ")";
    EXPECT_EQ(after.ok, before.ok) << where << ": " << after.error << " / " << before.error;
    EXPECT_EQ(after.error, before.error) << where;
    if (!after.ok || !before.ok) continue;
    EXPECT_EQ(now.width, old.width) << where;
    EXPECT_EQ(now.height, old.height) << where;
    if (now.gray != old.gray) {
      std::size_t first = 0;
      while (first < now.gray.size() && now.gray[first] == old.gray[first]) ++first;
      ADD_FAILURE() << where << ": pixel " << first << " differs";
    }
  }
  return before.ok;
}

Picture SyntheticPrint(int width, int height, std::uint64_t seed) {
  zorv_tool::SynthParams p;
  p.width = width;
  p.height = height;
  p.seed = seed;
  return zorv_tool::SynthesizePrint(p, true);
}

// Generated files over the size rules of the transform (odd and even sides,
// sides too short for the filters), restart intervals and bin widths.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Fixtures() {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  const std::pair<int, int> sizes[] = {{1, 1},   {2, 3},   {5, 1},    {1, 7},    {9, 9},    {17, 4},
                                       {31, 33}, {64, 64}, {129, 70}, {255, 97}, {300, 401}};
  int seed = 1;
  for (const auto& size : sizes) {
    for (const double bin : {0.6, 4.0, 30.0}) {
      WsqOptions o;
      o.binWidth = bin;
      o.restartEvery = seed % 3 == 0 ? 37 : 0;
      o.uncodedFrom = seed % 2 ? 60 : 64;
      const Picture p = SyntheticPrint(size.first, size.second, static_cast<std::uint64_t>(seed++));
      files.emplace_back(std::to_string(size.first) + "x" + std::to_string(size.second) + " Q " +
                             std::to_string(bin),
                         EncodeWsq(p, o));
    }
  }
  WsqOptions real;
  real.binWidth = 30;
  files.emplace_back("print-800x750", EncodeWsq(SyntheticPrint(800, 750, 7), real));
  return files;
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir, ec))
    if (e.is_regular_file()) files.push_back(e.path());
  return files;
}

std::filesystem::path PrintsDir() {
  const char* env = std::getenv("ZORV_WSQ_DIR");
  return env ? env : ZORV_WSQ_DIR;
}

std::vector<std::filesystem::path> RealPrints() {
  std::vector<std::filesystem::path> prints;
  for (const auto& p : FilesIn(PrintsDir()))
    if (p.extension() == ".wsq") prints.push_back(p);
  return prints;
}

TEST(WsqPixels, GeneratedFilesDecodeAsBefore) {
  for (const auto& [name, file] : Fixtures()) EXPECT_TRUE(Agree(file, name)) << name;
}

// Every width from 1 to 240, a few rows each: the runs of every split (the
// whole picture's half rows, the deeper splits' columns and half rows) then
// end in every way a kernel covers a run's tail, on every lane width; wide
// enough at the top for five blocks of the widest lanes and a tail of each
// size after them.
TEST(WsqPixels, EveryWidthDecodesAsBefore) {
  WsqOptions o;
  o.binWidth = 3.0;
  for (int width = 1; width <= 240; ++width) {
    const int height = 3 + width % 5;
    const std::string name = std::to_string(width) + "x" + std::to_string(height);
    EXPECT_TRUE(
        Agree(EncodeWsq(SyntheticPrint(width, height, static_cast<std::uint64_t>(width)), o), name))
        << name;
    if (HasFailure()) return;
  }
}

TEST(WsqPixels, RealPrintsDecodeAsBefore) {
  const auto prints = RealPrints();
  if (prints.empty())
    GTEST_SKIP() << "no WSQ prints in " << PrintsDir().string() << " (ZORV_WSQ_DIR)";
  for (const auto& p : prints) EXPECT_TRUE(Agree(ReadAll(p), p.filename().string()));
}

TEST(WsqPixels, FuzzCorpusAndRegressionsDecodeAsBefore) {
  const std::filesystem::path fuzz = std::filesystem::path(ZORV_SOURCE_DIR) / "fuzz";
  std::size_t files = 0;
  for (const char* dir : {"corpus", "regressions"})
    for (const auto& p : FilesIn(fuzz / dir)) {
      Agree(ReadAll(p), p.string());
      ++files;
    }
  EXPECT_GT(files, 0u);
}

// Bytes changed, inserted or cut at random places (most of all inside the
// entropy-coded data), until 1,000 of the changed files still decode.
TEST(WsqPixels, MutatedFilesDecodeAsBefore) {
  std::vector<std::vector<std::uint8_t>> seeds;
  for (const auto& [name, file] : Fixtures())
    if (file.size() < 40000) seeds.push_back(file);
  for (const auto& p : RealPrints()) {
    seeds.push_back(ReadAll(p));
    if (seeds.size() > 40) break;
  }
  zorv_tool::SplitMix64 rng(2027);
  int decoded = 0, tried = 0;
  while (decoded < 1000 && tried < 20000) {
    std::vector<std::uint8_t> f = seeds[rng.Next() % seeds.size()];
    const int edits = rng.Between(1, 4);
    for (int e = 0; e < edits && f.size() > 2; ++e) {
      // Past the tables, where most bytes are coded data.
      const std::size_t at = f.size() / 8 + rng.Next() % (f.size() - f.size() / 8);
      switch (rng.Between(0, 5)) {
        case 0:
          f[at] = static_cast<std::uint8_t>(rng.Next());
          break;
        case 1:
          f[at] ^= static_cast<std::uint8_t>(1u << rng.Between(0, 7));
          break;
        case 2:
          f.insert(f.begin() + static_cast<std::ptrdiff_t>(at),
                   static_cast<std::uint8_t>(rng.Next()));
          break;
        case 3:
          f.erase(f.begin() + static_cast<std::ptrdiff_t>(at));
          break;
        case 4:
          f[at] = 0xff;
          break;
        default:
          f[rng.Next() % f.size()] = static_cast<std::uint8_t>(rng.Next());
          break;
      }
    }
    ++tried;
    if (Agree(f, "mutation " + std::to_string(tried))) ++decoded;
    if (HasFailure()) break;
  }
  EXPECT_EQ(decoded, 1000) << "of " << tried << " mutations";
}

}  // namespace
}  // namespace zorv_tool_test
