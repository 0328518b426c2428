// The WSQ decoder: real prints against an independent decoder's output,
// generated files through every size rule of the transform, and files that
// break one marker or table rule at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fixtures/wsq_files.h"
#include "formats/readers.h"
#include "wsq/wsq_wavelet.h"

namespace zorv_tool_test {
namespace {

using zorv_tool::DecodeStatus;
using zorv_tool::Picture;
using zorv_tool::ReadLimits;

// A file that can't be opened gives an empty vector rather than an error, so a missing reference
// PNG shows up later, when decoding its zero bytes fails.
std::vector<std::uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

DecodeStatus Decode(const std::vector<std::uint8_t>& file, Picture& out,
                    const ReadLimits& limits = ReadLimits{}) {
  return zorv_tool::DecodeWsq(file.data(), file.size(), limits, out);
}

// A print-like picture: curved ridges about 9 pixels apart over a gradient,
// with a few sharp steps.
Picture Ridges(int w, int h) {
  // The phase grows by 0.7 per pixel along row 0, so a ridge repeats after 2 * pi / 0.7, about 9
  // pixels. The x * y term tightens and turns the ridges away from the top left corner.
  Picture p = zorv_tool::MakePicture(w, h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const double phase = 0.7 * x + 0.2 * y + 0.004 * x * y;
      int v = static_cast<int>(120 + 90 * std::sin(phase) + 0.3 * x - 0.2 * y);
      // Integer division gives cells of 13 x 17 pixels, and those on every fifth diagonal are
      // raised by 40. At (0, 0) the phase is 0, so v is 120 and becomes 160.
      if ((x / 13 + y / 17) % 5 == 0) v += 40;
      // The clamp is needed for wide pictures: at the right edge of a width of 128 a crest in a
      // raised cell can reach 210 + 38 + 40 = 288, which would wrap in a byte.
      p.at(x, y) = static_cast<std::uint8_t>(std::min(255, std::max(0, v)));
    }
  return p;
}

struct Difference {
  int largest = 0;
  double share = 0;  // of pixels that differ at all
};

// Both pictures need the same number of pixels, as the loop runs over a's and indexes b with it.
// The callers assert equal width and height first.
Difference Compare(const Picture& a, const Picture& b) {
  Difference d;
  std::size_t differing = 0;
  for (std::size_t i = 0; i < a.gray.size(); ++i) {
    const int diff = std::abs(static_cast<int>(a.gray[i]) - static_cast<int>(b.gray[i]));
    d.largest = std::max(d.largest, diff);
    if (diff) ++differing;
  }
  // An empty picture counts as equal; dividing would give 0 / 0, which is not a number and would
  // fail any comparison with a limit.
  d.share = a.gray.empty() ? 0 : static_cast<double>(differing) / a.gray.size();
  return d;
}

// Reference decodes may differ by rounding: every pixel within one level and
// at most 1 % of the pixels off at all.
constexpr int kTolerance = 1;
// A fraction, like Difference::share: 0.01 of an 804 x 752 print (604608 pixels) lets at most 6046
// pixels be off.
constexpr double kShareTolerance = 0.01;

TEST(Wsq, RealPrintsMatchTheIndependentDecodeWithinTolerance) {
  const char* env = std::getenv("ZORV_WSQ_DIR");
  const std::filesystem::path dir = env ? env : "";
  std::error_code ec;
  // An unset variable leaves the path empty, and the error code overload keeps a bad path from
  // throwing, so both end in a skip. A directory that exists but holds no .wsq file fails instead,
  // at the assertion below.
  if (dir.empty() || !std::filesystem::is_directory(dir, ec))
    GTEST_SKIP() << "WSQ reference files not available (ZORV_WSQ_DIR)";
  std::vector<std::filesystem::path> files;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".wsq") files.push_back(e.path());
  // Directory iteration has no defined order; sorting keeps the printed report the same from run
  // to run.
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty());
  for (const auto& f : files) {
    Picture wsq, ref;
    const auto bytes = ReadAll(f);
    const DecodeStatus st = Decode(bytes, wsq);
    ASSERT_TRUE(st.ok) << f << ": " << st.error;
    auto png = f;
    // Replaces the last extension, so a.wsq is compared with a.decoded.png beside it.
    png.replace_extension(".decoded.png");
    const auto pngBytes = ReadAll(png);
    ASSERT_TRUE(zorv_tool::DecodePng(pngBytes.data(), pngBytes.size(), ReadLimits{}, ref).ok)
        << png;
    ASSERT_EQ(wsq.width, ref.width) << f;
    ASSERT_EQ(wsq.height, ref.height) << f;
    const Difference d = Compare(wsq, ref);
    std::printf("%s %dx%d largest difference %d, differing %.5f %%\n",
                f.filename().string().c_str(), wsq.width, wsq.height, d.largest, 100 * d.share);
    // These are expectations, not assertions, so a print out of tolerance is reported and the
    // remaining prints are still compared.
    EXPECT_LE(d.largest, kTolerance) << f;
    EXPECT_LE(d.share, kShareTolerance) << f;
  }
}

TEST(Wsq, SubbandsTileThePictureAtEverySize) {
  for (const auto& size : std::vector<std::pair<int, int>>{
           {1, 1}, {2, 3}, {7, 5}, {31, 33}, {64, 64}, {804, 752}, {1001, 999}}) {
    const int w = size.first, h = size.second;
    const zorv_tool::wsq::Layout layout = zorv_tool::wsq::MakeLayout(w, h);
    // Counts how many subbands claim each pixel: a gap leaves 0 and an overlap gives 2 or more, so
    // all ones means an exact tiling. Empty subbands, which a size such as 1 x 1 produces, add
    // nothing.
    std::vector<int> cover(static_cast<std::size_t>(w) * h, 0);
    for (const auto& r : layout.bands)
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) ++cover[static_cast<std::size_t>(y) * w + x];
    EXPECT_TRUE(std::all_of(cover.begin(), cover.end(), [](int c) { return c == 1; }))
        << w << "x" << h;
    // Four regions are split twice, at 1 + 4 = 5 splits each, and the lowest region once more: 4 *
    // 5 + 1 = 21, whatever the size, because empty regions are split too.
    EXPECT_EQ(layout.splits.size(), 21u);
  }
  // The real prints' sizes: the lowest subband is 1/32 of the picture, the
  // thirteen highest a quarter.
  const auto layout = zorv_tool::wsq::MakeLayout(804, 752);
  // The low half rounds up at each of the five levels: 804 gives 402, 201, 101, 51, 26, and 752
  // gives 376, 188, 94, 47, 24. Subband 52 stops after two levels, at 201 x 188.
  EXPECT_EQ(layout.bands[0].w, 26);
  EXPECT_EQ(layout.bands[0].h, 24);
  EXPECT_EQ(layout.bands[52].w, 201);
  EXPECT_EQ(layout.bands[52].h, 188);
}

// Fine quantization of every subband: the decode gives back the picture
// within a gray level, for sizes of every parity at every level.
TEST(Wsq, GeneratedFilesDecodeBackToTheirPicture) {
  WsqOptions fine;
  fine.binWidth = 0.1;  // large values: 8- and 16-bit escapes
  // Subbands are numbered 0 to 63, so starting the uncoded ones at 64 leaves none out; a dropped
  // subband would cost more than the one gray level allowed below.
  fine.uncodedFrom = 64;
  for (const auto& size : std::vector<std::pair<int, int>>{
           {1, 1}, {1, 9}, {9, 1}, {2, 2}, {3, 5}, {16, 16}, {33, 31}, {67, 45}, {128, 96}}) {
    // A side of 1 has an empty high half. A side of 33 has low halves of 17, 9, 5 and 3, odd at
    // each of these levels, while 31 has low halves of 16, 8, 4, 2 and 1.
    const Picture p = Ridges(size.first, size.second);
    Picture out;
    const DecodeStatus st = Decode(EncodeWsq(p, fine), out);
    ASSERT_TRUE(st.ok) << size.first << "x" << size.second << ": " << st.error;
    ASSERT_EQ(out.width, p.width);
    ASSERT_EQ(out.height, p.height);
    EXPECT_LE(Compare(out, p).largest, 1) << size.first << "x" << size.second;
  }
}

TEST(Wsq, CoarseQuantizationAndUncodedSubbandsStayClose) {
  WsqOptions coarse;  // Q = 2, subbands 60-63 dropped as real encoders do
  const Picture p = Ridges(120, 100);
  Picture out;
  ASSERT_TRUE(Decode(EncodeWsq(p, coarse), out).ok);
  double err = 0;
  for (std::size_t i = 0; i < p.gray.size(); ++i)
    err += std::abs(static_cast<int>(p.gray[i]) - static_cast<int>(out.gray[i]));
  // The bound is on the mean absolute error, so single pixels, for instance at the sharp steps,
  // may be off by more than 2 levels.
  EXPECT_LT(err / static_cast<double>(p.gray.size()), 2.0);
}

// Offset of the body (after marker and length) of the first segment.
std::size_t Body(const std::vector<std::uint8_t>& f, std::uint8_t marker) {
  // FindMarker gives the offset of the marker's first byte; two marker bytes and two length bytes
  // come before the body. The length field is therefore at Body() - 2, which the broken cases
  // below use.
  return FindMarker(f, marker) + 4;
}

// Stores v high byte first, as the segments do, and drops bits above the 16th: 388 becomes 0x01
// 0x84.
void Set16(std::vector<std::uint8_t>& f, std::size_t at, unsigned v) {
  f[at] = static_cast<std::uint8_t>(v >> 8);
  f[at + 1] = static_cast<std::uint8_t>(v);
}

// Replaces the body of the first segment with `marker`.
void ReplaceBody(std::vector<std::uint8_t>& f, std::uint8_t marker,
                 const std::vector<std::uint8_t>& body) {
  const std::size_t at = FindMarker(f, marker);
  // The stored length counts its own two bytes but not the marker, so the old body runs from at +
  // 4 to at + 2 + old. An empty new body is thus written with length 2.
  const std::size_t old = (static_cast<std::size_t>(f[at + 2]) << 8) | f[at + 3];
  f.erase(f.begin() + static_cast<long>(at + 4), f.begin() + static_cast<long>(at + 2 + old));
  f.insert(f.begin() + static_cast<long>(at + 4), body.begin(), body.end());
  Set16(f, at + 2, static_cast<unsigned>(body.size() + 2));
}

// A copy of the first segment with `marker`, marker and length included.
std::vector<std::uint8_t> SegmentCopy(const std::vector<std::uint8_t>& f, std::uint8_t marker) {
  const std::size_t at = FindMarker(f, marker);
  // The length leaves out the two marker bytes, hence the 2 added to the end of the copy.
  const std::size_t len = (static_cast<std::size_t>(f[at + 2]) << 8) | f[at + 3];
  return std::vector<std::uint8_t>(f.begin() + static_cast<long>(at),
                                   f.begin() + static_cast<long>(at + 2 + len));
}

// `b` has to be a separate vector, since inserting a range of f into f itself is undefined;
// SegmentCopy returns one. Offsets past `at` that were found earlier no longer hold afterwards.
void InsertAt(std::vector<std::uint8_t>& f, std::size_t at, const std::vector<std::uint8_t>& b) {
  f.insert(f.begin() + static_cast<long>(at), b.begin(), b.end());
}

// Takes out the marker along with its segment, so the next segment moves up to the same offset.
// Later segments with the same marker stay.
void Remove(std::vector<std::uint8_t>& f, std::uint8_t marker) {
  const std::size_t at = FindMarker(f, marker);
  const std::size_t len = (static_cast<std::size_t>(f[at + 2]) << 8) | f[at + 3];
  f.erase(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + 2 + len));
}

TEST(Wsq, EquivalentFilesDecodeAlike) {
  const Picture p = Ridges(50, 40);
  WsqOptions plain;
  plain.comment = false;
  const auto base = EncodeWsq(p, plain);
  Picture expected;
  ASSERT_TRUE(Decode(base, expected).ok);
  WsqOptions restarts;
  restarts.restartEvery = 5;
  WsqOptions trailing;
  // These bytes follow the complete file and include 0xff 0xa0, which has the form of a marker, so
  // the decoder has to stop at the end of the image to pass.
  trailing.trailing = {0x00, 0xff, 0xa0, 0x12};
  std::vector<std::vector<std::uint8_t>> files = {EncodeWsq(p, restarts), EncodeWsq(p, trailing)};
  // Two tables in one segment, the blocks using the second.
  auto twoTables = base;
  {
    const std::size_t at = Body(twoTables, 0xa6);
    // A table is 1 number byte, 16 counts and here 254 values, 271 bytes in all. The doubled body
    // is 542 bytes, and index 271 is the second table's number byte.
    const std::vector<std::uint8_t> table(twoTables.begin() + static_cast<long>(at),
                                          twoTables.begin() + static_cast<long>(at + 17 + 254));
    std::vector<std::uint8_t> body = table;
    body.insert(body.end(), table.begin(), table.end());
    body[table.size()] = 1;  // the second table's number
    ReplaceBody(twoTables, 0xa6, body);
    // Each block's first body byte selects its table. The search resumes two bytes after the
    // marker just found and ends when FindMarker returns an offset at or past the end.
    for (std::size_t b = FindMarker(twoTables, 0xa3); b < twoTables.size();
         b = FindMarker(twoTables, 0xa3, b + 2))
      twoTables[b + 4] = 1;
  }
  files.push_back(twoTables);
  for (const auto& f : files) {
    Picture out;
    const DecodeStatus st = Decode(f, out);
    ASSERT_TRUE(st.ok) << st.error;
    // No tolerance here: the variants carry the same coefficients, so the pixels have to be
    // identical.
    EXPECT_EQ(out.gray, expected.gray);
  }
}

TEST(Wsq, EveryTruncationIsRefused) {
  const auto file = EncodeWsq(Ridges(20, 16), WsqOptions{});
  Picture out;
  // The whole file has to decode first, so that a refusal below can be put down to the cut. The
  // prefixes start at 0 bytes and end one byte short of the file.
  ASSERT_TRUE(Decode(file, out).ok);
  for (std::size_t n = 0; n < file.size(); ++n) {
    const std::vector<std::uint8_t> cut(file.begin(), file.begin() + static_cast<long>(n));
    const DecodeStatus st = Decode(cut, out);
    EXPECT_FALSE(st.ok) << "prefix of " << n << " bytes";
    EXPECT_FALSE(st.error.empty());
    // A message has to be a single line, whatever the point of the cut.
    EXPECT_EQ(st.error.find('\n'), std::string::npos);
  }
}

struct BrokenCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table can't capture anything; each finds its
  // offsets in the file it is given.
  void (*edit)(std::vector<std::uint8_t>&);
  const char* reason;  // part of the expected message
};

// In the frame header's body the height is at offset 2 and the width at offset 4, two bytes each.
// In a Huffman table's body, byte 0 is the table's number and byte n counts the codes of n bits.
const BrokenCase kBroken[] = {
    {"no start-of-image", [](std::vector<std::uint8_t>& f) { f[1] = 0xd8; }, "not a WSQ file"},
    {"no end-of-image", [](std::vector<std::uint8_t>& f) { f.resize(f.size() - 2); }, "truncated"},
    {"unknown marker", [](std::vector<std::uint8_t>& f) { f[FindMarker(f, 0xa8) + 1] = 0xa9; },
     "unexpected WSQ marker FFA9"},
    {"segment longer than the file",
     [](std::vector<std::uint8_t>& f) { Set16(f, FindMarker(f, 0xa8) + 2, 0xfff0); }, "truncated"},
    {"segment length below 2",
     [](std::vector<std::uint8_t>& f) { Set16(f, FindMarker(f, 0xa8) + 2, 1); }, "below 2"},
    {"frame header length", [](std::vector<std::uint8_t>& f) { Set16(f, Body(f, 0xa2) - 2, 16); },
     "frame header length"},
    {"zero width", [](std::vector<std::uint8_t>& f) { Set16(f, Body(f, 0xa2) + 4, 0); },
     "invalid size"},
    {"second frame header",
     [](std::vector<std::uint8_t>& f) { InsertAt(f, FindMarker(f, 0xa2), SegmentCopy(f, 0xa2)); },
     "second WSQ frame header"},
    {"no frame header", [](std::vector<std::uint8_t>& f) { Remove(f, 0xa2); },
     "before the frame header"},
    {"no transform table", [](std::vector<std::uint8_t>& f) { Remove(f, 0xa4); },
     "without a transform table"},
    {"no quantization table", [](std::vector<std::uint8_t>& f) { Remove(f, 0xa5); },
     "without a quantization table"},
    {"transform table without its sizes",
     [](std::vector<std::uint8_t>& f) { ReplaceBody(f, 0xa4, {}); }, "transform table length 2"},
    {"transform table length", [](std::vector<std::uint8_t>& f) { f[Body(f, 0xa4)] = 11; },
     "does not match"},
    {"filters of mixed parity", [](std::vector<std::uint8_t>& f) { f[Body(f, 0xa4)] = 10; },
     "mixes odd and even"},
    {"empty filter", [](std::vector<std::uint8_t>& f) { f[Body(f, 0xa4) + 1] = 0; },
     "empty filter"},
    {"even-length filters",
     [](std::vector<std::uint8_t>& f) {
       // Two filters of 2 taps, each with one stored coefficient of 6 bytes. The body's 14 bytes
       // match those sizes and the parities agree, which leaves the even length as the reason to
       // refuse.
       std::vector<std::uint8_t> body = {2, 2};
       for (int i = 0; i < 2; ++i) body.insert(body.end(), {0, 1, 0, 0, 0, 7});
       ReplaceBody(f, 0xa4, body);
     },
     "even-length"},
    {"filter sign byte", [](std::vector<std::uint8_t>& f) { f[Body(f, 0xa4) + 2] = 2; },
     "invalid sign"},
    {"quantization table length",
     [](std::vector<std::uint8_t>& f) {
       // The right length is 2 + 3 + 64 * 6 = 389. Removing a byte along with lowering the length
       // to 388 keeps the next marker where the decoder looks for it.
       const std::size_t at = Body(f, 0xa5);
       f.erase(f.begin() + static_cast<long>(at));
       Set16(f, at - 2, 388);
     },
     "quantization table length"},
    {"quantization table after a block",
     [](std::vector<std::uint8_t>& f) {
       // The inner search finds the first block and the outer one the second, so the copied table
       // lands between them.
       InsertAt(f, FindMarker(f, 0xa3, FindMarker(f, 0xa3) + 2), SegmentCopy(f, 0xa5));
     },
     "after the first block"},
    {"Huffman table number", [](std::vector<std::uint8_t>& f) { f[Body(f, 0xa6)] = 8; },
     "out of range"},
    {"Huffman table without codes",
     [](std::vector<std::uint8_t>& f) {
       std::vector<std::uint8_t> body(17, 0);
       ReplaceBody(f, 0xa6, body);
     },
     "0 codes"},
    {"Huffman counts beyond a prefix code",
     [](std::vector<std::uint8_t>& f) {
       // One bit allows two codes, so a third can't exist. Three values follow to match the count;
       // otherwise the table could be refused as cut short.
       std::vector<std::uint8_t> body(17, 0);
       body[1] = 3;  // three 1-bit codes
       body.insert(body.end(), {1, 2, 3});
       ReplaceBody(f, 0xa6, body);
     },
     "not a prefix code"},
    {"Huffman values cut short",
     [](std::vector<std::uint8_t>& f) {
       // 254 codes of 8 bits fit into the 256 possible, so the counts are valid, but 3 of the 254
       // values follow.
       std::vector<std::uint8_t> body(17, 0);
       body[8] = 254;
       body.insert(body.end(), {1, 2, 3});
       ReplaceBody(f, 0xa6, body);
     },
     "truncated WSQ Huffman table"},
    {"block with an undefined table", [](std::vector<std::uint8_t>& f) { f[Body(f, 0xa3)] = 3; },
     "undefined Huffman table 3"},
    {"block header length", [](std::vector<std::uint8_t>& f) { Set16(f, Body(f, 0xa3) - 2, 4); },
     "block header length"},
    {"symbols outside the alphabet",
     [](std::vector<std::uint8_t>& f) {
       // Skips the number byte and the 16 counts, so the code lengths stay valid and just the
       // values turn to 0.
       const std::size_t at = Body(f, 0xa6) + 17;
       std::fill(f.begin() + static_cast<long>(at), f.begin() + static_cast<long>(at + 254), 0);
     },
     "invalid WSQ Huffman symbol 0"},
    {"code outside the table", [](std::vector<std::uint8_t>& f) { f[Body(f, 0xa3) + 1] = 0xfe; },
     "corrupt"},
    {"more coefficients than subbands",
     [](std::vector<std::uint8_t>& f) {
       // After 3 leading bytes each subband has 6, starting with its bin width as a scale byte and
       // a two-byte value. A zero width marks subband 5 as uncoded, while its coefficients are
       // still in the block.
       const std::size_t q5 = Body(f, 0xa5) + 3 + 6 * 5;
       f[q5 + 1] = 0;
       f[q5 + 2] = 0;
     },
     "more coefficients"},
    {"fewer coefficients than subbands",
     [](std::vector<std::uint8_t>& f) {
       // Subband 63 is uncoded by default. A nonzero bin width declares it coded, so the decoder
       // expects coefficients that the blocks don't hold.
       const std::size_t q63 = Body(f, 0xa5) + 3 + 6 * 63;
       f[q63 + 2] = 100;
     },
     "end before the coded subbands"},
    {"a huge picture in a few bytes",
     [](std::vector<std::uint8_t>& f) {
       // Claims 81 million pixels for the data of a 40 x 36 picture; the expected reason is the
       // shortage of data, not the picture size limit.
       Set16(f, Body(f, 0xa2) + 2, 9000);
       Set16(f, Body(f, 0xa2) + 4, 9000);
     },
     "too short"},
};

TEST(Wsq, BrokenRulesAreRefusedWithTheirReason) {
  const auto good = EncodeWsq(Ridges(40, 36), WsqOptions{});
  Picture out;
  ASSERT_TRUE(Decode(good, out).ok);
  for (const BrokenCase& c : kBroken) {
    // Each case edits a fresh copy, so the edits don't add up.
    auto f = good;
    c.edit(f);
    const DecodeStatus st = Decode(f, out);
    EXPECT_FALSE(st.ok) << c.name;
    // Checking the reason as well catches a case that is refused by a different rule than the one
    // it was written for.
    EXPECT_NE(st.error.find(c.reason), std::string::npos) << c.name << ": " << st.error;
  }
}

TEST(Wsq, PictureSizeLimitIsAppliedToTheFrameHeader) {
  const auto file = EncodeWsq(Ridges(40, 36), WsqOptions{});
  ReadLimits small;
  // One pixel below the picture's 1440, the tightest limit that has to refuse it.
  small.maxPixels = 40 * 36 - 1;
  Picture out;
  const DecodeStatus st = Decode(file, out, small);
  EXPECT_FALSE(st.ok);
  EXPECT_NE(st.error.find("above the limit"), std::string::npos) << st.error;
}

}  // namespace
}  // namespace zorv_tool_test
