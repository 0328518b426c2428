// Files and folders as an attacker or a careless converter makes them: each
// row is one fault the tool once had, and checks the behaviour that replaced
// it (no hang, bounded memory, no silent choice, one-line messages).
#include <gtest/gtest.h>
// (A Windows build runs the rows that decode in process; the others start
// the tool through a POSIX shell, make FIFOs or limit a child's memory.)
#if !defined(_WIN32)
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif  // !_WIN32

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "files/image_file.h"
#include "fixtures/an2_files.h"
#include "fixtures/bmp_files.h"
#include "fixtures/jpeg2000_files.h"
#include "fixtures/named_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "fixtures/wsq_files.h"
#include "formats/readers.h"
#include "frequency/fast/zorv4_path.h"
#include "measure/library_internals.h"
#include "measure/measurement.h"
#if !defined(_WIN32)
#include "tool/memory_limits.h"
#include "tool/run_tool.h"
#endif
#include "tool/temp_folder.h"
#include "zorv.h"

namespace zorv_tool_test {
namespace {

namespace fs = std::filesystem;
using zorv_tool::DecodeImage;
using zorv_tool::DecodeStatus;
using zorv_tool::ReadLimits;

// A file of HostileFiles by name, made once for all the cases.
const Bytes& Hostile(const std::string& name) {
  static const std::vector<zorv_io_test::NamedFile> files =
      HostileFiles(TempFolder("hostile-files"));
  for (const auto& f : files)
    if (f.name == name) return f.bytes;
  throw std::runtime_error("no hostile file " + name);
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

#if !defined(_WIN32)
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

// True when the file `make` gives fails to decode with `reason` in a child
// whose address space may grow by `budget` bytes only.
bool FailsWithin(const std::function<Bytes()>& make, const std::string& reason,
                 std::size_t budget) {
  Bytes file;
  return SucceedsWithin(
      [&] {
        Picture p;
        const DecodeStatus s = DecodeImage(file.data(), file.size(), ReadLimits{}, p);
        return !s.ok && s.error == reason;
      },
      budget, [&] { file = make(); });
}
#endif  // !_WIN32

// --- the cases ---------------------------------------------------------------

struct HostileCase {
  const char* name;
  std::function<void()> check;
};

const HostileCase kCases[] = {
#if !defined(_WIN32)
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
    {"link_loop_named_on_the_command_line_says_so",
     [] {
       const std::string dir = Folder("link-loop");
       fs::create_symlink("b.pgm", dir + "/a.pgm");
       fs::create_symlink("a.pgm", dir + "/b.pgm");
       const RunResult r = Shell("$ZORV measure -q --format csv " + ShellQuote(dir + "/a.pgm"));
       EXPECT_EQ(r.exitCode, 1);
       const auto rows = ParseCsv(r.out);
       ASSERT_EQ(rows.size(), 2u) << r.out;
       EXPECT_EQ(rows[1].back(), "too many levels of symbolic links");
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

#endif  // !_WIN32
    // Memory a small file could claim.
    {"png_chunk_longer_than_the_file_is_refused_before_allocation",
     [] {
       const Bytes file = Hostile("png-chunk-2gib.png");
       ExpectRefused(file, "chunk tEXt declares 2147483647 bytes");
     }},
    {"png_text_ztxt_and_iccp_chunks_are_still_read",
     [] {
       const Bytes file = Hostile("png-text-ztxt-iccp.png");
       ExpectGray(file, {10, 20});
     }},
#if !defined(_WIN32)
    {"png_of_width_one_needs_no_row_pointers",
     [] {
       if (!MemoryLimitsWork()) GTEST_SKIP() << kNoMemoryLimits;
       // The picture takes 4 MB; row pointers alone would take 32 MB more.
       EXPECT_TRUE(DecodesWithin([] { return WidthOnePng(4'000'000, 7); }, 20u << 20));
       // The same file decodes to its pixels.
       const Decoded d = Decode(Hostile("png-width-one.png"));
       ASSERT_TRUE(d.status.ok) << d.status.error;
       EXPECT_EQ(d.gray, std::vector<std::uint8_t>(1000, 7));
     }},

    // Once, the WSQ reader allocated and filled the whole float plane before
    // it found that the coded data could not fill it: 396 MB for 4,784 bytes.
    {"wsq_that_cannot_fill_its_frame_is_an_error_row_in_little_memory",
     [] {
       const struct {
         const char* file;
         const char* reason;
       } lies[] = {{"wsq-frame-over-zero-runs.wsq", "WSQ blocks end before the coded subbands do"},
                   {"wsq-frame-over-no-code.wsq", "corrupt WSQ entropy-coded data"}};
       const std::string dir = Folder("wsq-lying");
       for (const auto& lie : lies) {
         const Bytes file = Hostile(lie.file);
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
    // Once, a WSQ file of 474 bytes with no coded block at all was measured
    // as a flat 10000x10000 picture: there is no image data in it.
    {"wsq_without_blocks_is_an_error_row",
     [] {
       const std::string path = Folder("wsq-no-blocks") + "/empty.wsq";
       WriteFile(path, Hostile("wsq-no-block.wsq"));
       const RunResult r = Shell("$ZORV measure -q --format csv " + ShellQuote(path));
       EXPECT_EQ(r.exitCode, 1);
       const auto rows = ParseCsv(r.out);
       ASSERT_EQ(rows.size(), 2u) << r.out;
       EXPECT_EQ(rows[1][10], "error");
       EXPECT_EQ(rows[1].back(),
                 "WSQ file has no coded block: no image data for its "
                 "10000x10000 frame");
       if (!MemoryLimitsWork()) GTEST_SKIP() << kNoMemoryLimits;
       EXPECT_TRUE(
           FailsWithin([] { return Hostile("wsq-no-block.wsq"); }, rows[1].back(), 16u << 20));
       // With its (empty) blocks the flat frame is read, in memory in
       // proportion to its size.
       EXPECT_TRUE(DecodesWithin([] { return Hostile("wsq-flat-600.wsq"); }, 16u << 20));
     }},
    // Once, OpenJPEG's own 434-byte file of a white 10000x10000 picture was
    // refused by a bound of pixels a byte; the pixel limit and the memory
    // budget bound JPEG 2000 now, and headers that lie still fail before
    // anything large is allocated.
    {"jpeg2000_flat_picture_of_a_few_hundred_bytes_is_read",
     [] {
       if (!zorv_tool::Jpeg2000Supported()) GTEST_SKIP() << "built without OpenJPEG";
       const Bytes white = WhiteJpeg2000(10000, 10000);
       ASSERT_FALSE(white.empty());
       EXPECT_LT(white.size(), 1000u);
       Picture p;
       const DecodeStatus s = DecodeImage(white.data(), white.size(), ReadLimits{}, p);
       ASSERT_TRUE(s.ok) << s.error;
       EXPECT_EQ(p.width, 10000);
       EXPECT_EQ(p.height, 10000);
       EXPECT_TRUE(
           std::all_of(p.gray.begin(), p.gray.end(), [](std::uint8_t g) { return g == 255; }));
     }},
    {"jpeg2000_lying_headers_fail_in_little_memory",
     [] {
       if (!zorv_tool::Jpeg2000Supported()) GTEST_SKIP() << "built without OpenJPEG";
       const Bytes white = WhiteJpeg2000(10000, 10000);
       ASSERT_FALSE(white.empty());
       const struct {
         const char* name;
         std::function<Bytes()> make;
         const char* reason;
       } lies[] = {
           {"cut in its tile-part", [] { return Hostile("jpeg2000-cut.j2k"); },
            "JPEG 2000: tile-part length runs past the end"},
           {"above the pixel limit", [] { return Hostile("jpeg2000-huge.j2k"); },
            "size 2147483647x2147483647 is too large"},
           {"tiny tiles", [] { return Hostile("jpeg2000-tiny-tiles.j2k"); },
            "JPEG 2000: 390625 tiles (at most 4096)"},
       };
       for (const auto& lie : lies) {
         const Decoded d = Decode(lie.make());
         EXPECT_FALSE(d.status.ok) << lie.name;
         EXPECT_EQ(d.status.error, lie.reason) << lie.name;
         // Far less than the 400 MB OpenJPEG takes for the declared picture.
         if (MemoryLimitsWork()) {
           EXPECT_TRUE(FailsWithin(lie.make, lie.reason, 16u << 20)) << lie.name;
         }
       }
       if (!MemoryLimitsWork()) GTEST_SKIP() << kNoMemoryLimits;
     }},
    // Once, eight small flat WSQ files under an address-space limit gave
    // seven "out of memory" rows at the default job count and none at -j 1:
    // the budget did not see the limit, and -j N had no budget at all.
    {"flat_wsq_frames_give_the_same_rows_at_every_job_count_under_a_limit",
     [] {
       if (!MemoryLimitsWork()) GTEST_SKIP() << kNoMemoryLimits;
       const std::string dir = Folder("flat-wsq");
       const Bytes flat = FlatWsq(7000, true);  // about 250 MB to decode and measure
       for (int i = 0; i < 8; ++i) WriteFile(dir + "/" + std::to_string(i) + ".wsq", flat);
       std::string first;
       for (const char* jobs : {"-j 1", "", "-j 8"}) {
         const RunResult r = Shell("ulimit -v 700000 && $ZORV measure -q --format csv " +
                                   std::string(jobs) + " " + ShellQuote(dir));
         EXPECT_EQ(r.exitCode, 0) << jobs << ": " << r.err;
         EXPECT_EQ(Lines(r.out), 9u) << jobs;
         if (first.empty()) first = r.out;
         EXPECT_EQ(r.out, first) << jobs;
       }
     }},
    // Once, the records of one transaction were measured one after the other
    // on a single worker, whatever the job count.
    {"transaction_records_spread_over_the_jobs_and_keep_their_order",
     [] {
       TransactionBuilder t;
       for (int idc = 1; idc <= 12; ++idc) {
         const Picture p = AsymmetricPicture(200 + 13 * idc, 180 + 7 * idc);
         t.Type14(idc, idc % 10 + 1, p.width, p.height, "WSQ20", EncodeWsq(p, WsqOptions{}));
       }
       const std::string path = Folder("records") + "/t.an2";
       WriteFile(path, t.Build());
       const RunResult one = Shell("$ZORV measure -q --format csv -j 1 " + ShellQuote(path));
       const RunResult many = Shell("$ZORV measure -q --format csv -j 8 " + ShellQuote(path));
       EXPECT_EQ(one.exitCode, 0) << one.err;
       EXPECT_EQ(many.out, one.out);
       const auto rows = ParseCsv(many.out);
       ASSERT_EQ(rows.size(), 13u);
       for (int idc = 1; idc <= 12; ++idc)
         EXPECT_EQ(rows[idc][0], path + "#" + std::to_string(idc));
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

#endif  // !_WIN32
    // Palettes, transparency and wider samples.
    {"png_palette_with_transparency_is_composited_over_white",
     [] {
       const Bytes file = Hostile("png-palette-trns.png");
       ExpectGray(file, {255, 177, 200});
     }},
    {"png_index_beyond_the_palette_is_refused",
     [] {
       const Bytes file = Hostile("png-index-beyond-palette.png");
       ExpectRefused(file, "pixel value 5 outside the palette of 2 colours");
     }},
    {"png_gray_alpha_and_rgba_are_composited_over_white",
     [] {
       ExpectGray(Hostile("png-gray-alpha.png"), {255, 0, 177});
       ExpectGray(Hostile("png-rgba.png"), {165, 255});
       // 16 bits: 0x8000 is 128; alpha 0xffff is opaque.
       ExpectGray(Hostile("png-gray-alpha16.png"), {128});
     }},
    {"png_gray_with_a_transparent_level",
     [] {
       const Bytes file = Hostile("png-gray-trns.png");
       ExpectGray(file, {255, 60});
     }},
    {"pgm_maxval_1023_is_scaled",
     [] {
       ExpectGray(Hostile("pgm-maxval-1023.pgm"), {0, 128, 255});
     }},
    {"bmp_of_1_and_4_bits_and_rle4",
     [] {
       // 1-bit: black and white palette, pixels 1 0 1 packed from the top bit.
       ExpectGray(Hostile("bmp-1-bit.bmp"), {255, 0, 255});
       // 4-bit: palette of 16 levels, pixels 15 0 3.
       ExpectGray(Hostile("bmp-4-bit.bmp"), {255, 0, 51});
       // RLE4: a run of three alternating 15, 0, a run of one 3, end of bitmap;
       // then four literal pixels 15 0 3 15.
       ExpectGray(Hostile("bmp-rle4.bmp"), {255, 0, 255, 51});
       ExpectGray(Hostile("bmp-rle4-literal.bmp"), {255, 0, 51, 255});
       // An index beyond a short palette is refused, as in PNG.
       ExpectRefused(Hostile("bmp-index-beyond-palette.bmp"), "outside the palette of 1");
     }},
    {"tiff_of_1_bit_reads_as_0_and_255",
     [] {
#if !defined(ZORV_TOOL_HAVE_TIFF)
       GTEST_SKIP() << "built without libtiff";
#else
       ExpectGray(Hostile("tiff-1-bit.tif"), {255, 0, 255});
#endif
     }},
#if !defined(_WIN32)
    {"tiff_deflate_strip_too_small_for_100m_rgba_pixels",
     [] {
// The strip lies inside the file; 100 deflated bytes cannot hold
// 100,000,000 x 1 RGBA, so it is refused before a row is allocated.
#if !defined(ZORV_TOOL_HAVE_TIFF)
       GTEST_SKIP() << "built without libtiff";
#else
       const Bytes file = Hostile("tiff-deflate-100m-rgba.tif");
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
#endif  // !_WIN32

    // Messages and output.
    {"reasons_are_one_line",
     [] {
       EXPECT_EQ(DecodeStatus::Fail("Not a TIFF\nfile.\r\n").error, "Not a TIFF file.");
       ExpectRefused(Hostile("bmp-rle8-truncated.bmp"), "truncated RLE data");
     }},
#if !defined(_WIN32)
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
       WriteFile(path, Hostile("bmp-cut.bmp"));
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
#endif  // !_WIN32
};

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, IsHandledSoundly) {
  GetParam().check();
}

INSTANTIATE_TEST_SUITE_P(Tool, HostileInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zorv_tool_test
