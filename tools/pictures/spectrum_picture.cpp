// The centred magnitude spectrum with the five rings that decided Zorv4's
// result drawn over it. Each ring is drawn as the 360 samples RingSum read,
// at the same positions, so the picture shows exactly what was summed.
#include <algorithm>
#include <cstdint>

#include "measure/library_internals.h"
#include "pictures/pictures.h"
#include "zorv.h"

namespace zorv_tool {

const Rgb kLowRingColour{0, 200, 255};
const Rgb kTroughRingColour{255, 220, 0};
const Rgb kPeakRingColour{255, 50, 50};
const Rgb kInnerRingColour{60, 220, 60};
const Rgb kOuterRingColour{230, 80, 230};

namespace {

const Rgb kCaptionBackground{24, 24, 24};
const Rgb kCaptionText{230, 230, 230};
constexpr int kMargin = 4;
constexpr int kMinCanvasWidth = 360;

}  // namespace

int PictureScale(int side, int target, int maxScale) {
  return std::max(1, std::min(maxScale, target / std::max(1, side)));
}

int SpectrumCanvasX(const SpectrumPicture& s, int x) {
  return x * s.scale;
}

int SpectrumCanvasY(const SpectrumPicture& s, const PixelBuffer& buffer, int storedRow) {
  return StoredRow(storedRow, s.ph, buffer.order) * s.scale;
}

SpectrumPicture RenderSpectrum(const PixelBuffer& buffer, const std::string& title) {
  SpectrumPicture out;
  const Spectrum spectrum = SpectrumOf(buffer.data(), buffer.width, buffer.height);
  const int pw = spectrum.pw, ph = spectrum.ph;
  out.pw = pw;
  out.ph = ph;
  out.rings = AnalyseRings(spectrum);
  const zorv::RingAnalysis& a = out.rings;
  out.scale = PictureScale(std::max(pw, ph), 512, 8);
  out.overlays = {{a.innerRadius, kInnerRingColour, "inner"},
                  {a.outerRadius, kOuterRingColour, "outer"},
                  {a.lowRadius, kLowRingColour, "low"},
                  {a.troughRadius, kTroughRingColour, "trough"},
                  {a.peakRadius, kPeakRingColour, "peak"}};

  const char* verdict = a.status == zorv::RingStatus::kNoDip    ? "rejected: no dip (-1)"
                        : a.status == zorv::RingStatus::kNoPeak ? "rejected: no peak (-2)"
                                                                : "scored";
  const std::vector<Segment> caption = {
      {title + " spectrum " + std::to_string(pw) + "x" + std::to_string(ph), kCaptionText},
      {"low r=" + std::to_string(a.lowRadius) + " sum " + std::to_string(a.lowMax), kLowRingColour},
      {"trough r=" + std::to_string(a.troughRadius) + " sum " + std::to_string(a.trough),
       kTroughRingColour},
      {"peak r=" + std::to_string(a.peakRadius) + " sum " + std::to_string(a.peakSum),
       kPeakRingColour},
      {"score rings r=" + std::to_string(a.innerRadius), kInnerRingColour},
      {"and r=" + std::to_string(a.outerRadius), kOuterRingColour},
      {"result " + std::to_string(a.result) + " " + verdict, kCaptionText}};

  const int imageW = pw * out.scale, imageH = ph * out.scale;
  const int width = std::max(imageW, kMinCanvasWidth);
  int lines = 0;
  const auto words = LayoutCaption(caption, width - 2 * kMargin, lines);
  const int height = imageH + 2 * kMargin + lines * kLineHeight;
  out.canvas = Canvas(width, height, kCaptionBackground);

  const std::size_t stride = static_cast<std::size_t>(ZorvRowStride(pw));
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      const std::uint8_t v =
          spectrum.bytes[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x)];
      out.canvas.Fill(SpectrumCanvasX(out, x), SpectrumCanvasY(out, buffer, y), out.scale,
                      out.scale, Rgb{v, v, v});
    }
  for (const auto& ring : out.overlays) {
    for (const std::int64_t p : RingSamplePositions(pw, ph, ring.radius)) {
      const int y = static_cast<int>(p / pw), x = static_cast<int>(p % pw);
      out.canvas.Fill(SpectrumCanvasX(out, x), SpectrumCanvasY(out, buffer, y), out.scale,
                      out.scale, ring.colour);
    }
  }
  DrawCaption(out.canvas, kMargin, imageH + kMargin, words);
  return out;
}

}  // namespace zorv_tool
