// Files and folders as an attacker or a careless converter makes them: each
// row is one fault the tool once had, and checks the behaviour that replaced
// it (no hang, bounded memory, no silent choice, one-line messages).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#if defined(ZORV_TOOL_HAVE_TIFF)
#include <tiffio.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "frequency/fast/fast_path.h"
#include "measure/library_internals.h"
#include "measure/measurement.h"
#include "formats/readers.h"
#include "tool/fixtures.h"
#include "tool/memory_limits.h"
#include "tool/run_tool.h"
#include "tool/wsq_fixtures.h"
#include "zorv.h"

namespace zorv_tool_test {
namespace {

namespace fs = std::filesystem;
using zorv_tool::DecodeImage;
using zorv_tool::DecodeStatus;
using zorv_tool::ReadLimits;

// --- small file builders ---------------------------------------------------

void Be32(Bytes& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * i)));
}

void PngChunk(Bytes& b, const char* type, const Bytes& data) {
  Be32(b, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  b.insert(b.end(), body.begin(), body.end());
  Be32(b, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// A PNG written chunk by chunk: `rows` are the unfiltered rows, each given a
// filter byte 0; `extra` chunks go between IHDR and IDAT.
Bytes RawPng(std::uint32_t width, std::uint32_t height, int depth, int colour,
             const std::vector<Bytes>& rows, const std::function<void(Bytes&)>& extra = nullptr) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
  Bytes ihdr;
  Be32(ihdr, width);
  Be32(ihdr, height);
  for (int v : {depth, colour, 0, 0, 0}) ihdr.push_back(static_cast<std::uint8_t>(v));
  PngChunk(b, "IHDR", ihdr);
  if (extra) extra(b);
  Bytes raw;
  for (const Bytes& row : rows) {
    raw.push_back(0);
    raw.insert(raw.end(), row.begin(), row.end());
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  Bytes packed(packedSize);
  compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()));
  packed.resize(packedSize);
  PngChunk(b, "IDAT", packed);
  PngChunk(b, "IEND", {});
  return b;
}

Bytes Compressed(const std::string& text) {
  uLongf n = compressBound(static_cast<uLong>(text.size()));
  Bytes out(n);
  compress(out.data(), &n, reinterpret_cast<const Bytef*>(text.data()),
           static_cast<uLong>(text.size()));
  out.resize(n);
  return out;
}

// A BMP with a 40-byte header, `colours` gray palette entries (entry i has
// gray levels[i]) and the given pixel bytes.
Bytes RawBmp(int width, int height, int bits, int compression, const std::vector<int>& levels,
             const Bytes& pixels) {
  const std::size_t offset = 14 + 40 + 4 * levels.size();
  Bytes b(offset, 0);
  b[0] = 'B';
  b[1] = 'M';
  b.insert(b.end(), pixels.begin(), pixels.end());
  Put32(b, 2, static_cast<std::uint32_t>(b.size()));
  Put32(b, 10, static_cast<std::uint32_t>(offset));
  Put32(b, 14, 40);
  Put32(b, 18, static_cast<std::uint32_t>(width));
  Put32(b, 22, static_cast<std::uint32_t>(height));
  Put16(b, 26, 1);
  Put16(b, 28, static_cast<std::uint32_t>(bits));
  Put32(b, 30, static_cast<std::uint32_t>(compression));
  Put32(b, 46, static_cast<std::uint32_t>(levels.size()));
  for (std::size_t i = 0; i < levels.size(); ++i)
    for (int c = 0; c < 3; ++c)
      b[54 + 4 * i + static_cast<std::size_t>(c)] = static_cast<std::uint8_t>(levels[i]);
  return b;
}

Bytes Text(const std::string& s) {
  return Bytes(s.begin(), s.end());
}

// The picture's gray values, or the reason it was refused.
struct Decoded {
  DecodeStatus status;
  std::vector<std::uint8_t> gray;
};
Decoded Decode(const Bytes& file) {
  Picture p;
  Decoded d{DecodeImage(file.data(), file.size(), ReadLimits{}, p), {}};
  if (d.status.ok) d.gray = p.gray;
  return d;
}

void ExpectGray(const Bytes& file, const std::vector<std::uint8_t>& gray) {
  const Decoded d = Decode(file);
  ASSERT_TRUE(d.status.ok) << d.status.error;
  EXPECT_EQ(d.gray, gray);
}

void ExpectRefused(const Bytes& file, const std::string& reason) {
  const Decoded d = Decode(file);
  EXPECT_FALSE(d.status.ok);
  EXPECT_NE(d.status.error.find(reason), std::string::npos) << d.status.error;
}

std::string Folder(const std::string& name) {
  return TempFolder("hostile-" + name);
}

std::string SmallPgm(const std::string& path) {
  WriteFile(path, EncodePgm(AsymmetricPicture(), false));
  return path;
}

// A command that starts `exe` (through the emulator of a cross build).
std::string Launcher(const std::string& name, const std::string& exe) {
  const std::string path = TempFolder("launch-" + name) + "/" + name;
  WriteFile(path, Text("#!/bin/sh\nexec " + std::string(ZORV_TOOL_LAUNCHER) + ShellQuote(exe) +
                       " \"$@\"\n"));
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

// Runs a shell command line (the tool is $ZORV, the example host $EXAMPLE)
// with a time limit, so that a hang fails the row instead of stalling the
// suite.
RunResult Shell(const std::string& script) {
  static const std::string tool = Launcher("zorv", ZORV_TOOL_EXE);
  static const std::string example =
      std::string(ZORV_EXAMPLE_EXE).empty() ? "" : Launcher("example", ZORV_EXAMPLE_EXE);
  const std::string base = TempFolder("shell") + "/run";
  const std::string cmd = "ZORV=" + ShellQuote(tool) + " EXAMPLE=" + ShellQuote(example) +
                          " timeout 60 sh -c " + ShellQuote(script) + " >" + base + ".out 2>" +
                          base + ".err";
  const int status = std::system(cmd.c_str());
  RunResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  const auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  r.out = slurp(base + ".out");
  r.err = slurp(base + ".err");
  return r;
}

std::size_t Lines(const std::string& text) {
  std::size_t n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// A gray PNG of width 1 whose rows all hold `level`, deflated as a stream so
// that making it takes no memory in proportion to its rows.
Bytes WidthOnePng(std::uint32_t rows, std::uint8_t level) {
  Bytes b = RawPng(1, 1, 8, 0, {{level}});
  b.resize(8 + 25);  // signature and IHDR only
  b[16 + 4] = static_cast<std::uint8_t>(rows >> 24);
  b[16 + 5] = static_cast<std::uint8_t>(rows >> 16);
  b[16 + 6] = static_cast<std::uint8_t>(rows >> 8);
  b[16 + 7] = static_cast<std::uint8_t>(rows);
  b.resize(8 + 8 + 13);
  const std::uint32_t crc = static_cast<std::uint32_t>(crc32(0, &b[12], 17));
  Be32(b, crc);
  z_stream z{};
  deflateInit(&z, 9);
  Bytes packed, in(1 << 16), out(1 << 16);
  for (std::size_t i = 0; i < in.size(); i += 2) in[i + 1] = level;  // filter 0, then the pixel
  for (std::uint64_t left = 2ull * rows; left > 0 || z.avail_in > 0;) {
    if (z.avail_in == 0 && left > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, in.size()));
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(n);
      left -= n;
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
    packed.insert(packed.end(), out.data(), out.data() + (out.size() - z.avail_out));
  }
  for (int r = Z_OK; r != Z_STREAM_END;) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    r = deflate(&z, Z_FINISH);
    packed.insert(packed.end(), out.data(), out.data() + (out.size() - z.avail_out));
  }
  deflateEnd(&z);
  PngChunk(b, "IDAT", packed);
  PngChunk(b, "IEND", {});
  return b;
}

// A WSQ file whose frame header declares 10000 x 10000 (400 MB of floats to
// synthesize) over 4,000 bytes of `fill` as its only block: its segments
// from the test writer up to the first block header, then the fill and EOI.
// Zero bytes are 4,000 one-zero runs in the writer's code, FE is no code.
Bytes LyingWsq(std::uint8_t fill) {
  Bytes b = EncodeWsq(AsymmetricPicture(40, 30), WsqOptions{});
  const std::size_t frame = FindMarker(b, 0xa2) + 4;
  for (const std::size_t at : {frame + 2, frame + 4}) {  // height, width
    b[at] = 10000 >> 8;
    b[at + 1] = 10000 & 0xff;
  }
  b.resize(FindMarker(b, 0xa3) + 5);
  b.insert(b.end(), 4000, fill);
  b.insert(b.end(), {0xff, 0xa1});
  return b;
}

// Makes and decodes a file in a child whose address space may grow by
// `budget` bytes only once the file is made; true when the decode succeeded.
bool DecodesWithin(const std::function<Bytes()>& make, std::size_t budget) {
  Bytes file;
  return SucceedsWithin(
      [&] {
        Picture p;
        return DecodeImage(file.data(), file.size(), ReadLimits{}, p).ok;
      },
      budget, [&] { file = make(); });
}

// --- the cases ---------------------------------------------------------------

struct HostileCase {
  const char* name;
  std::function<void()> check;
};

const HostileCase kCases[] = {
    // Walking folders.
    {"recursive_walk_does_not_follow_links_to_folders",
     [] {
       const std::string dir = Folder("loop");
       SmallPgm(dir + "/a.pgm");
       fs::create_directory_symlink(".", dir + "/l1");
       fs::create_directory_symlink(".", dir + "/l2");
       const RunResult r = Shell("$ZORV measure -q -r --format csv " + ShellQuote(dir));
       EXPECT_EQ(r.exitCode, 0) << r.err;
       EXPECT_EQ(Lines(r.out), 2u) << r.out;
       EXPECT_NE(r.err.find("2 link to a folder (use --follow-links)"), std::string::npos) << r.err;
     }},
    {"followed_links_visit_each_folder_once",
     [] {
       const std::string dir = Folder("follow");
       SmallPgm(dir + "/a.pgm");
       fs::create_directory(dir + "/sub");
       SmallPgm(dir + "/sub/b.pgm");
       fs::create_directory_symlink("..", dir + "/sub/up");
       fs::create_directory_symlink(".", dir + "/self");
       fs::create_directory_symlink("sub", dir + "/zlink");
       const RunResult r = Shell("$ZORV measure -q -r -L --format csv " + ShellQuote(dir));
       EXPECT_EQ(r.exitCode, 0) << r.err;
       const auto rows = ParseCsv(r.out);
       ASSERT_EQ(rows.size(), 3u) << r.out;
       EXPECT_EQ(rows[1][0], dir + "/a.pgm");
       EXPECT_EQ(rows[2][0], dir + "/sub/b.pgm");
     }},
    {"fifo_in_a_folder_is_skipped_without_blocking",
     [] {
       const std::string dir = Folder("fifo");
       SmallPgm(dir + "/a.pgm");
       ASSERT_EQ(mkfifo((dir + "/b.png").c_str(), 0600), 0);
       const RunResult r = Shell("$ZORV measure -q --format csv " + ShellQuote(dir));
       EXPECT_EQ(r.exitCode, 0) << r.err;
       EXPECT_EQ(Lines(r.out), 2u) << r.out;
       EXPECT_NE(r.err.find("1 a FIFO"), std::string::npos) << r.err;
     }},
    {"fifo_named_on_the_command_line_is_an_error_row",
     [] {
       const std::string fifo = Folder("fifo-arg") + "/c.pgm";
       ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
       const RunResult r = Shell("$ZORV measure -q --format csv " + ShellQuote(fifo));
       EXPECT_EQ(r.exitCode, 1);
       const auto rows = ParseCsv(r.out);
       ASSERT_EQ(rows.size(), 2u) << r.out;
       EXPECT_EQ(rows[1][10], "error");
       EXPECT_NE(rows[1].back().find("FIFO"), std::string::npos) << rows[1].back();
     }},
    {"folder_of_unread_formats_is_an_error_that_counts_them",
     [] {
       const std::string dir = Folder("unread");
       for (const char* name : {"/a.gif", "/b.gif", "/c.txt"}) WriteFile(dir + name, Text("x"));
       const RunResult r = Shell("$ZORV measure -q --format csv " + ShellQuote(dir));
       EXPECT_EQ(r.exitCode, 1);
       EXPECT_NE(r.err.find("3 files skipped in folders: 2 extension .gif not read, "
                            "1 extension .txt not read"),
                 std::string::npos)
           << r.err;
       EXPECT_NE(r.err.find("nothing to measure"), std::string::npos) << r.err;
     }},

    // Memory a small file could claim.
    {"png_chunk_longer_than_the_file_is_refused_before_allocation",
     [] {
       const Bytes file = RawPng(2, 1, 8, 0, {{1, 2}}, [](Bytes& b) {
         Be32(b, 0x7fffffffu);
         for (char c : std::string("tEXt")) b.push_back(static_cast<std::uint8_t>(c));
         b.insert(b.end(), 300, 0);
       });
       ExpectRefused(file, "chunk tEXt declares 2147483647 bytes");
     }},
    {"png_text_ztxt_and_iccp_chunks_are_still_read",
     [] {
       const Bytes file = RawPng(2, 1, 8, 0, {{10, 20}}, [](Bytes& b) {
         PngChunk(b, "tEXt", Text(std::string("Comment\0scanned", 15)));
         Bytes z = Text(std::string("Comment\0\0", 9));
         const Bytes packed = Compressed("a long comment");
         z.insert(z.end(), packed.begin(), packed.end());
         PngChunk(b, "zTXt", z);
         Bytes icc = Text(std::string("profile\0\0", 9));
         const Bytes bogus = Compressed("not a profile");
         icc.insert(icc.end(), bogus.begin(), bogus.end());
         PngChunk(b, "iCCP", icc);
       });
       ExpectGray(file, {10, 20});
     }},
    {"png_of_width_one_needs_no_row_pointers",
     [] {
       if (!MemoryLimitsWork()) GTEST_SKIP() << kNoMemoryLimits;
       // The picture takes 4 MB; row pointers alone would take 32 MB more.
       EXPECT_TRUE(DecodesWithin([] { return WidthOnePng(4'000'000, 7); }, 20u << 20));
       // The same file decodes to its pixels.
       const Decoded d = Decode(WidthOnePng(1000, 7));
       ASSERT_TRUE(d.status.ok) << d.status.error;
       EXPECT_EQ(d.gray, std::vector<std::uint8_t>(1000, 7));
     }},

    // Once, the WSQ reader allocated and filled the whole float plane before
    // it found that the coded data could not fill it: 396 MB for 4,784 bytes.
    {"wsq_that_cannot_fill_its_frame_is_an_error_row_in_little_memory",
     [] {
       const struct {
         std::uint8_t fill;
         const char* reason;
       } lies[] = {{0x00, "WSQ blocks end before the coded subbands do"},
                   {0xfe, "corrupt WSQ entropy-coded data"}};
       const std::string dir = Folder("wsq-lying");
       for (const auto& lie : lies) {
         const Bytes file = LyingWsq(lie.fill);
         WriteFile(dir + "/lying.wsq", file);
         const RunResult r =
             Shell("$ZORV measure -q --format csv " + ShellQuote(dir + "/lying.wsq"));
         EXPECT_EQ(r.exitCode, 1);
         const auto rows = ParseCsv(r.out);
         ASSERT_EQ(rows.size(), 2u) << r.out;
         EXPECT_EQ(rows[1][10], "error");
         EXPECT_EQ(rows[1].back(), lie.reason);
         if (!MemoryLimitsWork()) continue;
         // Far less than the 100 MB of the declared picture at one byte a pixel.
         EXPECT_TRUE(SucceedsWithin(
             [&] {
               Picture p;
               const DecodeStatus s = DecodeImage(file.data(), file.size(), ReadLimits{}, p);
               return !s.ok && s.error == lie.reason;
             },
             16u << 20))
             << lie.reason;
       }
       // The rows ran; only their memory bound went unchecked.
       if (!MemoryLimitsWork()) GTEST_SKIP() << kNoMemoryLimits;
     }},
    {"details_take_the_memory_of_zorv4_and_give_the_literal_figures",
     [] {
       if (!MemoryLimitsWork()) GTEST_SKIP() << kNoMemoryLimits;
       const int side = 1024;
       Picture p = zorv_tool::MakePicture(side, side, 200);
       for (int y = 0; y < side; ++y)
         for (int x = 0; x < side; ++x)
           if ((x + 2 * y) % 9 < 4) p.at(x, y) = 50;
       const zorv_tool::PixelBuffer buffer = zorv_tool::ToBuffer(p, zorv_tool::RowOrder::kBottomUp);
       const zorv::RingAnalysis literal =
           zorv_tool::AnalyseRings(zorv_tool::SpectrumOf(buffer.data(), side, side));
       const zorv::RingAnalysis details = zorv_tool::AnalyseSpectrum(buffer);
       EXPECT_EQ(details.result, Zorv4(buffer.data(), side, side));
       for (const auto& [a, b] :
            std::vector<std::pair<int, int>>{{details.lowMax, literal.lowMax},
                                             {details.trough, literal.trough},
                                             {details.peakSum, literal.peakSum},
                                             {details.peakRadius, literal.peakRadius},
                                             {details.result, literal.result}})
         EXPECT_EQ(a, b);
       EXPECT_EQ(details.status, literal.status);
       // What Zorv4 needs, with room to spare, is far below the literal
       // spectrum's Complex arrays.
       const std::size_t budget = zorv_tool::Zorv4PeakBytes(side, side) + (4u << 20);
       ASSERT_LT(budget, zorv::LiteralSpectrumScratchBytes(side, side));
       EXPECT_TRUE(SucceedsWithin(
           [&] { return zorv_tool::AnalyseSpectrum(buffer).result == literal.result; }, budget));
     }},
    {"default_jobs_follow_the_affinity_mask",
     [] {
       if (std::system("command -v script >/dev/null 2>&1 && command -v taskset >/dev/null 2>&1") !=
           0)
         GTEST_SKIP() << "no script(1) or taskset(1)";
       const std::string dir = Folder("affinity");
       for (const char* name : {"/a.pgm", "/b.pgm", "/c.pgm"}) SmallPgm(dir + name);
       const RunResult one = Shell("taskset -c 0 script -qec \"$ZORV measure " + ShellQuote(dir) +
                                   " >/dev/null\" /dev/null");
       EXPECT_NE(one.out.find("3 images measured, 0 errors, 0 skipped"), std::string::npos)
           << one.out;
       EXPECT_NE(one.out.find("(1 job)"), std::string::npos) << one.out;
       const RunResult forced = Shell("taskset -c 0 script -qec \"$ZORV measure -j 3 " +
                                      ShellQuote(dir) + " >/dev/null\" /dev/null");
       EXPECT_NE(forced.out.find("(3 jobs)"), std::string::npos) << forced.out;
     }},

    // Palettes, transparency and wider samples.
    {"png_palette_with_transparency_is_composited_over_white",
     [] {
       const Bytes file = RawPng(3, 1, 8, 3, {{0, 1, 2}}, [](Bytes& b) {
         PngChunk(b, "PLTE", {0, 0, 0, 100, 100, 100, 200, 200, 200});
         PngChunk(b, "tRNS", {0, 128});  // entry 2 stays opaque
       });
       ExpectGray(file, {255, 177, 200});
     }},
    {"png_index_beyond_the_palette_is_refused",
     [] {
       const Bytes file = RawPng(2, 1, 8, 3, {{0, 5}}, [](Bytes& b) {
         PngChunk(b, "PLTE", {0, 0, 0, 255, 255, 255});
       });
       ExpectRefused(file, "pixel value 5 outside the palette of 2 colours");
     }},
    {"png_gray_alpha_and_rgba_are_composited_over_white",
     [] {
       ExpectGray(RawPng(3, 1, 8, 4, {{0, 0, 0, 255, 100, 128}}), {255, 0, 177});
       ExpectGray(RawPng(2, 1, 8, 6, {{255, 0, 0, 128, 0, 0, 0, 0}}), {165, 255});
       // 16 bits: 0x8000 is 128; alpha 0xffff is opaque.
       ExpectGray(RawPng(1, 1, 16, 4, {{0x80, 0, 0xff, 0xff}}), {128});
     }},
    {"png_gray_with_a_transparent_level",
     [] {
       const Bytes file = RawPng(2, 1, 8, 0, {{50, 60}}, [](Bytes& b) {
         PngChunk(b, "tRNS", {0, 50});
       });
       ExpectGray(file, {255, 60});
     }},
    {"pgm_maxval_1023_is_scaled",
     [] {
       ExpectGray(Text("P2 3 1 1023\n0 512 1023\n"), {0, 128, 255});
     }},
    {"bmp_of_1_and_4_bits_and_rle4",
     [] {
       // 1-bit: black and white palette, pixels 1 0 1 packed from the top bit.
       ExpectGray(RawBmp(3, 1, 1, 0, {0, 255}, {0xa0, 0, 0, 0}), {255, 0, 255});
       // 4-bit: palette of 16 levels, pixels 15 0 3.
       std::vector<int> levels;
       for (int i = 0; i < 16; ++i) levels.push_back(i * 17);
       ExpectGray(RawBmp(3, 1, 4, 0, levels, {0xf0, 0x30, 0, 0}), {255, 0, 51});
       // RLE4: a run of three alternating 15, 0, a run of one 3, end of bitmap;
       // then four literal pixels 15 0 3 15.
       ExpectGray(RawBmp(4, 1, 4, 2, levels, {3, 0xf0, 1, 0x30, 0, 1}), {255, 0, 255, 51});
       ExpectGray(RawBmp(4, 1, 4, 2, levels, {0, 4, 0xf0, 0x3f, 0, 1}), {255, 0, 51, 255});
       // An index beyond a short palette is refused, as in PNG.
       ExpectRefused(RawBmp(2, 1, 1, 0, {0}, {0x40, 0, 0, 0}), "outside the palette of 1");
     }},
    {"tiff_of_1_bit_reads_as_0_and_255",
     [] {
#if !defined(ZORV_TOOL_HAVE_TIFF)
       GTEST_SKIP() << "built without libtiff";
#else
       const std::string path = Folder("tiff1") + "/one.tif";
       TIFF* t = TIFFOpen(path.c_str(), "w");
       ASSERT_NE(t, nullptr);
       TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 3);
       TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
       TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
       TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
       TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
       std::uint8_t row[1] = {0xa0};  // 1 0 1
       TIFFWriteScanline(t, row, 0, 0);
       TIFFClose(t);
       ExpectGray(ReadFile(path), {255, 0, 255});
#endif
     }},
    {"tiff_deflate_strip_too_small_for_100m_rgba_pixels",
     [] {
// The strip lies inside the file; 100 deflated bytes cannot hold
// 100,000,000 x 1 RGBA, so it is refused before a row is allocated.
#if !defined(ZORV_TOOL_HAVE_TIFF)
       GTEST_SKIP() << "built without libtiff";
#else
       const std::string path = Folder("tiff100m") + "/rgba.tif";
       TIFF* t = TIFFOpen(path.c_str(), "w");
       ASSERT_NE(t, nullptr);
       TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 100000000);
       TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
       TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
       TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 4);
       const std::uint16_t alpha[1] = {EXTRASAMPLE_UNASSALPHA};
       TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, alpha);
       TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
       TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
       TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
       std::uint8_t strip[100] = {0x78, 0x9c};
       ASSERT_EQ(TIFFWriteRawStrip(t, 0, strip, sizeof strip), 100);
       TIFFClose(t);
       const Bytes file = ReadFile(path);
       ASSERT_LT(file.size(), 1000u);
       ExpectRefused(file, "the strips hold 100 bytes, too few for 100000000x1");
       if (!MemoryLimitsWork()) GTEST_SKIP() << kNoMemoryLimits;
       EXPECT_TRUE(SucceedsWithin(
           [&] {
             zorv_tool::Picture p;
             const DecodeStatus s = DecodeImage(file.data(), file.size(), ReadLimits{}, p);
             return s.error.find("too few") != std::string::npos;
           },
           8u << 20));
#endif
     }},
    {"multi_page_tiff_gives_a_row_per_page",
     [] {
       if (!zorv_tool::TiffSupported()) GTEST_SKIP() << "built without libtiff";
       const std::string dir = Folder("pages");
       const std::string path = dir + "/pages.tif";
       WriteFile(path, EncodeTiffPages({AsymmetricPicture(7, 5), AsymmetricPicture(4, 9),
                                        AsymmetricPicture(6, 6)},
                                       dir + "/scratch.tif"));
       const RunResult r = Shell("$ZORV measure -q --format csv " + ShellQuote(path));
       EXPECT_EQ(r.exitCode, 0) << r.err;
       const auto rows = ParseCsv(r.out);
       ASSERT_EQ(rows.size(), 4u) << r.out;
       const std::vector<std::vector<std::string>> expected = {
           {path, "7"}, {path + "[2]", "4"}, {path + "[3]", "6"}};
       for (std::size_t i = 0; i < expected.size(); ++i) {
         EXPECT_EQ(rows[i + 1][0], expected[i][0]);
         EXPECT_EQ(rows[i + 1][1], expected[i][1]);
       }
     }},

    // Messages and output.
    {"reasons_are_one_line",
     [] {
       EXPECT_EQ(DecodeStatus::Fail("Not a TIFF\nfile.\r\n").error, "Not a TIFF file.");
       ExpectRefused(RawBmp(2, 2, 8, 1, {0, 255}, {0, 0}), "truncated RLE data");
     }},
    {"odd_names_follow_one_rule_in_csv_and_json",
     [] {
       const std::string dir = Folder("names");
       const std::string name = dir +
                                "/a\xff"
                                "b.pgm";
       SmallPgm(name);
       const RunResult csv = Shell("$ZORV measure -q --format csv " + ShellQuote(name));
       const RunResult json = Shell("$ZORV measure -q --format json " + ShellQuote(name));
       const std::string shown = dir + "/a\\xffb.pgm";
       const auto rows = ParseCsv(csv.out);
       ASSERT_EQ(rows.size(), 2u) << csv.out;
       EXPECT_EQ(rows[1][0], shown);
       const auto objects = ParseJsonLines(json.out);
       ASSERT_EQ(objects.size(), 1u) << json.out;
       EXPECT_EQ(objects[0].at("file").text, shown);
     }},
    {"table_escapes_control_characters_and_pads_by_display_width",
     [] {
       const std::string dir = Folder("table");
       for (const char* name : {"/new\nline.pgm", "/\xc3\xa9t\xc3\xa9.pgm",
                                "/\xe6\x97\xa5\xe6\x9c\xac.pgm", "/plain.pgm"})
         SmallPgm(dir + name);
       const RunResult r = Shell("$ZORV measure -q " + ShellQuote(dir));
       EXPECT_EQ(r.exitCode, 0) << r.err;
       ASSERT_EQ(Lines(r.out), 5u) << r.out;
       EXPECT_NE(r.out.find("new\\x0aline.pgm"), std::string::npos) << r.out;
       // Every row ends in the same terminal column (all are "ok").
       std::istringstream lines(r.out);
       std::string line;
       std::getline(lines, line);  // header
       std::vector<std::size_t> widths;
       while (std::getline(lines, line)) {
         std::size_t columns = 0;
         for (std::size_t i = 0; i < line.size(); ++i) {
           const auto c = static_cast<unsigned char>(line[i]);
           if ((c & 0xc0) == 0x80) continue;
           columns += c >= 0xe0 ? 2 : 1;  // the CJK characters here are wide
         }
         widths.push_back(columns);
       }
       for (std::size_t w : widths) EXPECT_EQ(w, widths[0]) << r.out;
     }},
    {"json_error_rows_give_null_ring_status_and_the_header_size",
     [] {
       const std::string path = Folder("json-error") + "/cut.bmp";
       Bytes cut = EncodeBmp(AsymmetricPicture(), BmpKind::kRgb24, false);
       cut.resize(cut.size() - 4);
       WriteFile(path, cut);
       const RunResult r = Shell("$ZORV measure -q -d --format json " + ShellQuote(path));
       EXPECT_EQ(r.exitCode, 1);
       const auto objects = ParseJsonLines(r.out);
       ASSERT_EQ(objects.size(), 1u) << r.out;
       EXPECT_TRUE(objects[0].at("ring_status").isNull) << r.out;
       EXPECT_EQ(objects[0].at("width").text, "7");
       EXPECT_EQ(objects[0].at("height").text, "5");
       EXPECT_TRUE(objects[0].at("threshold").isNull);
     }},
    {"paths_from_standard_input_or_a_list_file",
     [] {
       const std::string dir = Folder("list");
       const std::string a = SmallPgm(dir + "/a.pgm"), b = SmallPgm(dir + "/b.pgm");
       WriteFile(dir + "/list.txt", Text(b + "\n\n" + a + "\r\n"));
       const RunResult piped =
           Shell("cat " + ShellQuote(dir + "/list.txt") + " | $ZORV measure -q --format csv -");
       const RunResult listed =
           Shell("$ZORV measure -q --format csv --from-file " + ShellQuote(dir + "/list.txt"));
       for (const RunResult& r : {piped, listed}) {
         EXPECT_EQ(r.exitCode, 0) << r.err;
         const auto rows = ParseCsv(r.out);
         ASSERT_EQ(rows.size(), 3u) << r.out;
         EXPECT_EQ(rows[1][0], b);
         EXPECT_EQ(rows[2][0], a);
       }
     }},
    {"closing_summary_on_a_terminal",
     [] {
       if (std::system("command -v script >/dev/null 2>&1") != 0)
         GTEST_SKIP() << "no script(1) to give the tool a terminal";
       const std::string dir = Folder("summary");
       SmallPgm(dir + "/a.pgm");
       WriteFile(dir + "/b.gif", Text("x"));
       WriteFile(dir + "/c.pgm", Text("P5 junk"));
       const RunResult r =
           Shell("script -qec \"$ZORV measure " + ShellQuote(dir) + " >/dev/null\" /dev/null");
       EXPECT_NE(r.out.find("1 image measured, 1 error, 1 skipped"), std::string::npos) << r.out;
     }},
    {"example_host_finds_the_library_it_was_built_with",
     [] {
       if (std::string(ZORV_EXAMPLE_EXE).empty()) GTEST_SKIP() << "examples not built";
       const RunResult r = Shell("$EXAMPLE");
       EXPECT_EQ(r.exitCode, 0) << r.err;
       EXPECT_NE(r.out.find("threshold"), std::string::npos) << r.out;
       const RunResult missing = Shell("$EXAMPLE /nowhere/libzorv.so");
       EXPECT_NE(missing.exitCode, 0);
       EXPECT_NE(missing.err.find("give the library's path"), std::string::npos) << missing.err;
     }},
};

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, IsHandledSoundly) {
  GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Tool, HostileInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorv_tool_test
