// The spectrum and mask pictures: real PNG files of the expected size whose
// rings are the ones Zorv4 used and whose marks sit where the measures say.
#include <gtest/gtest.h>

#include <algorithm>

#include "files/image_file.h"
#include "fixtures/bmp_files.h"
#include "fixtures/pictures.h"
#include "fixtures/png_files.h"
#include "fixtures/pnm_files.h"
#include "fixtures/tiff_files.h"
#include "formats/readers.h"
#include "frequency/frequency.h"
#include "pictures/caption_style.h"
#include "pictures/pictures.h"
#include "surface/gray_image.h"
#include "synth/synth.h"
#include "tool/run_tool.h"
#include "tool/temp_folder.h"
#include "zorv.h"

namespace zorv_tool_test {
namespace {

using namespace zorv_tool;

struct PictureCase {
  const char* name;
  int width, height;
  RowOrder order;
};

const PictureCase kCases[] = {
    {"square_bottom_up", 256, 256, RowOrder::kBottomUp},
    {"square_top_down", 256, 256, RowOrder::kTopDown},
    {"swipe", 152, 309, RowOrder::kBottomUp},
    {"wide_crop", 300, 140, RowOrder::kTopDown},
};

class SpectrumPictures : public ::testing::TestWithParam<PictureCase> {};

Picture PrintOf(const PictureCase& c) {
  SynthParams p;
  p.width = c.width;
  p.height = c.height;
  p.seed = 11;
  return Synthesize(p);
}

// A file through libpng: the canvas comes back as the gray of its pixels,
// so compare via the same luma.
Picture ReadBack(const std::string& path) {
  Picture got;
  const DecodeStatus s = ReadImageFile(path, ReadLimits{}, got);
  EXPECT_TRUE(s.ok) << s.error;
  return got;
}

std::uint8_t GrayOf(Rgb c) {
  return Luma(c.r, c.g, c.b);
}

TEST_P(SpectrumPictures, DrawTheRingsZorv4ScoredAndOpenInLibpng) {
  const PixelBuffer buffer = ToBuffer(PrintOf(GetParam()), GetParam().order);
  const SpectrumPicture s = RenderSpectrum(buffer, "test");

  // The figures are those of Zorv4 on this buffer.
  EXPECT_EQ(s.rings.result, Zorv4(buffer.data(), buffer.width, buffer.height));
  std::vector<std::uint8_t> spectrum(buffer.bytes.size());
  int pw = buffer.width, ph = buffer.height;
  zorv::MagnitudeSpectrum(buffer.data(), spectrum.data(), pw, ph);
  EXPECT_EQ(s.pw, pw);
  EXPECT_EQ(s.ph, ph);
  ASSERT_EQ(s.overlays.size(), 5u);
  const auto radius = [&](const char* label) {
    for (const auto& o : s.overlays)
      if (std::string(o.label) == label) return o.radius;
    ADD_FAILURE() << label;
    return 0;
  };
  EXPECT_EQ(zorv::RingSum(spectrum.data(), pw, ph, radius("low")), s.rings.lowMax);
  EXPECT_EQ(zorv::RingSum(spectrum.data(), pw, ph, radius("trough")), s.rings.trough);
  EXPECT_EQ(zorv::RingSum(spectrum.data(), pw, ph, radius("peak")), s.rings.peakSum);
  if (s.rings.status == zorv::RingStatus::kScored) {
    // The score is made of exactly the peak and the two score rings drawn.
    EXPECT_EQ(2 * s.rings.peakSum - zorv::RingSum(spectrum.data(), pw, ph, radius("outer")) -
                  zorv::RingSum(spectrum.data(), pw, ph, radius("inner")),
              s.rings.result);
  }

  // The peak ring is drawn last: its sample at 0 degrees (column pw/2 + r of
  // the centre's stored row ph/2 - 1) has the peak colour.
  const int x = SpectrumCanvasX(s, pw / 2 + s.rings.peakRadius);
  const int y = SpectrumCanvasY(s, buffer, ph / 2 - 1);
  EXPECT_EQ(s.canvas.Get(x, y), kPeakRingColour);
  // Away from the rings the spectrum is drawn as gray: the first sample of
  // stored row 0.
  const Rgb corner = s.canvas.Get(SpectrumCanvasX(s, 0), SpectrumCanvasY(s, buffer, 0));
  EXPECT_EQ(corner, (Rgb{spectrum[0], spectrum[0], spectrum[0]}));

  const std::string path = TempFolder(std::string("spectrum-") + GetParam().name) + "/s.png";
  std::string error;
  ASSERT_TRUE(WritePng(path, s.canvas, error)) << error;
  const Picture file = ReadBack(path);
  EXPECT_EQ(file.width, std::max(pw * s.scale, 360));
  EXPECT_GT(file.height, ph * s.scale);  // the caption lies below the spectrum
  EXPECT_EQ(file.at(x, y), GrayOf(kPeakRingColour));
}

INSTANTIATE_TEST_SUITE_P(Pictures, SpectrumPictures, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MaskPicture, TintsTheSpansAndMarksTheCentroidWhereZorv2PutsIt) {
  // A dark block right of and below the centre of a light picture.
  Picture p = MakePicture(60, 40, 230);
  for (int y = 22; y < 34; ++y)
    for (int x = 35; x < 55; ++x) p.at(x, y) = 30;
  for (auto order : {RowOrder::kBottomUp, RowOrder::kTopDown}) {
    const PixelBuffer buffer = ToBuffer(p, order);
    const MaskPicture m = RenderMask(buffer, MeasureOptions{order, -1, false}, "block");
    int dx = 0, dy = 0;
    const int t = PreZorv(buffer.data(), 60, 40);
    ASSERT_EQ(Zorv2(buffer.data(), &dx, &dy, 60, 40, t), 1);
    EXPECT_EQ(m.measurement.offsetX, dx);
    EXPECT_EQ(m.measurement.offsetY, dy);
    // Block centre is column 44.5, picture row 27.5: the cross sits there
    // whatever the row order, because the picture is drawn upright.
    const int s = m.scale;
    EXPECT_EQ(m.canvas.Get(44 * s + s / 2, 27 * s + s / 2), kCentroidColour);
    // A span pixel is tinted, a pixel outside every span is not.
    EXPECT_FALSE(m.canvas.Get(36 * s, 23 * s) == (Rgb{30, 30, 30}));
    EXPECT_EQ(m.canvas.Get(5 * s, 5 * s), (Rgb{230, 230, 230}));
    EXPECT_EQ(m.canvas.width(), std::max(60 * s, 360));
  }
}

// The legend at every picture size from a swipe strip to a tenprint card:
// each label whole on one line and inside the canvas, lines broken between
// labels only, and glyphs that grow with the canvas so that the caption stays
// readable at the picture's own size.
TEST(Captions, LabelsWholeAndLegibleFrom152To2000PixelsWide) {
  struct Size {
    int width, height;
  };
  for (const Size size :
       {Size{152, 309}, Size{256, 256}, Size{640, 480}, Size{1000, 700}, Size{2000, 400}}) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    SynthParams p;
    p.width = size.width;
    p.height = size.height;
    p.seed = 5;
    const PixelBuffer buffer = ToBuffer(Synthesize(p), RowOrder::kBottomUp);
    const MaskPicture mask = RenderMask(buffer, MeasureOptions{}, "a-rather-long-file-name.pgm");
    const SpectrumPicture spectrum = RenderSpectrum(buffer, "print.pgm");
    for (const auto* pair : {&mask.caption, &spectrum.caption}) {
      const CaptionLayout& c = *pair;
      const int width = pair == &mask.caption ? mask.canvas.width() : spectrum.canvas.width();
      ASSERT_FALSE(c.labels.empty());
      EXPECT_EQ(c.scale, CaptionTextScale(width));
      // A glyph is at least 1/150 of the canvas width tall: 7 pixels on 360,
      // 21 on 2000.
      EXPECT_GE(7 * c.scale * 150, width);
      int line = 0, right = 0;
      for (const PlacedLabel& placed : c.placed) {
        const int w = LabelWidth(c.labels[placed.label], c.scale);
        if (placed.line != line) {
          EXPECT_EQ(placed.line, line + 1);
          EXPECT_EQ(placed.x, 0);
          // The line broke because this label did not fit after the last.
          EXPECT_GT(right + Captions().labelGap * kGlyphAdvance * c.scale + w,
                    width - 2 * Captions().margin * c.scale);
          line = placed.line;
        }
        right = placed.x + w;
        EXPECT_LE(right, width - 2 * Captions().margin * c.scale) << c.labels[placed.label].text;
      }
    }
    EXPECT_NE(spectrum.caption.labels[1].text.find("strongest low-frequency ring r="),
              std::string::npos);
    // Without a caption the canvas is the picture alone.
    const MaskPicture bare = RenderMask(buffer, MeasureOptions{}, "x", /*caption=*/false);
    EXPECT_EQ(bare.canvas.width(), size.width * bare.scale);
    EXPECT_EQ(bare.canvas.height(), size.height * bare.scale);
    EXPECT_TRUE(bare.caption.labels.empty());
  }
}

// Lower case is drawn as lower case: 'a' and 'A' differ, and 'g' reaches
// below the baseline where 'a' does not.
TEST(Captions, FontHasBothCasesAndDescenders) {
  Canvas lower(12, kGlyphHeight, Rgb{0, 0, 0}), upper(12, kGlyphHeight, Rgb{0, 0, 0});
  lower.Text(0, 0, "ag", Rgb{255, 255, 255});
  upper.Text(0, 0, "AG", Rgb{255, 255, 255});
  EXPECT_NE(lower.rgb(), upper.rgb());
  const auto inkBelowBaseline = [&](int x0) {
    int ink = 0;
    for (int y = 7; y < kGlyphHeight; ++y)
      for (int x = x0; x < x0 + 5; ++x) ink += lower.Get(x, y).r != 0;
    return ink;
  };
  EXPECT_EQ(inkBelowBaseline(0), 0);
  EXPECT_GT(inkBelowBaseline(kGlyphAdvance), 0);
}

TEST(PictureCommands, WritePngFilesThatOpen) {
  const std::string dir = TempFolder("picture-commands");
  ASSERT_EQ(RunTool("synth --size 152x309 --seed 3 -o " + ShellQuote(dir + "/in.bmp")).exitCode, 0);
  const RunResult spectrum =
      RunTool("spectrum " + ShellQuote(dir + "/in.bmp") + " -o " + ShellQuote(dir + "/s.png"));
  const RunResult mask =
      RunTool("mask " + ShellQuote(dir + "/in.bmp") + " -o " + ShellQuote(dir + "/m.png"));
  ASSERT_EQ(spectrum.exitCode, 0) << spectrum.err;
  ASSERT_EQ(mask.exitCode, 0) << mask.err;
  // Crop 128 x 256, zoomed 2 times; the swipe picture zoomed once (512 / 309).
  EXPECT_EQ(ReadBack(dir + "/s.png").width, 360);
  EXPECT_EQ(ReadBack(dir + "/m.png").width, 360);
  EXPECT_GT(ReadBack(dir + "/m.png").height, 309);
  // --no-caption: the zoomed spectrum and the picture alone, for thumbnails.
  ASSERT_EQ(RunTool("spectrum --no-caption " + ShellQuote(dir + "/in.bmp") + " -o " +
                    ShellQuote(dir + "/s0.png"))
                .exitCode,
            0);
  ASSERT_EQ(RunTool("mask --no-caption " + ShellQuote(dir + "/in.bmp") + " -o " +
                    ShellQuote(dir + "/m0.png"))
                .exitCode,
            0);
  EXPECT_EQ(ReadBack(dir + "/s0.png").width, 256);
  EXPECT_EQ(ReadBack(dir + "/s0.png").height, 512);
  EXPECT_EQ(ReadBack(dir + "/m0.png").width, 152);
  EXPECT_EQ(ReadBack(dir + "/m0.png").height, 309);
  EXPECT_EQ(RunTool("gray --no-caption " + ShellQuote(dir + "/in.bmp") + " -o " +
                    ShellQuote(dir + "/g.png"))
                .exitCode,
            2);
  const RunResult bad =
      RunTool("spectrum " + ShellQuote(dir + "/none.pgm") + " -o " + ShellQuote(dir + "/x.png"));
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.err.find("zorv: " + dir + "/none.pgm: "), std::string::npos);
}

TEST(Demo, WritesEverySampleWithItsPictures) {
  const std::string dir = TempFolder("demo");
  const RunResult r = RunTool("demo -o " + ShellQuote(dir));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* name : {"good", "faint", "off-centre", "empty", "swipe-152x309"}) {
    EXPECT_NE(r.out.find(name), std::string::npos) << name;
    Picture sample = ReadBack(dir + "/" + name + ".bmp");
    EXPECT_GT(sample.width, 0) << name;
    EXPECT_GT(ReadBack(dir + "/" + name + "-spectrum.png").width, 0) << name;
    EXPECT_GT(ReadBack(dir + "/" + name + "-mask.png").width, 0) << name;
  }
  // The BMP written with SaveBitmap measures as the demo's table says.
  const RunResult again = RunTool("measure " + ShellQuote(dir + "/good.bmp") + " --format csv");
  const auto rows = ParseCsv(again.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(r.out.find("good                  256     256        " + rows[1][3]), std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace zorv_tool_test
