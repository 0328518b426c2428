// The centred magnitude spectrum with the five rings that decided Zorv4's
// result drawn over it. Each ring is drawn as the 360 samples RingSum read,
// at the same positions, so the picture shows exactly what was summed.
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "measure/library_internals.h"
#include "pictures/caption_style.h"
#include "pictures/pictures.h"
#include "zorv.h"

namespace zorv_tool {

const Rgb kLowRingColour{0, 200, 255};
const Rgb kTroughRingColour{255, 220, 0};
const Rgb kPeakRingColour{255, 50, 50};
const Rgb kInnerRingColour{60, 220, 60};
const Rgb kOuterRingColour{230, 80, 230};

std::string CaptionTitle(const std::string& title) {
  // A long name would widen the canvas for one label: keep its two ends.
  constexpr std::size_t kKeep = 40;
  if (title.size() <= kKeep) return title;
  return title.substr(0, kKeep / 2 - 1) + "..." + title.substr(title.size() - (kKeep / 2 - 2));
}

int PictureScale(int side, int target, int maxScale) {
  return std::max(1, std::min(maxScale, target / std::max(1, side)));
}

int SpectrumCanvasX(const SpectrumPicture& s, int x) {
  return x * s.scale;
}

int SpectrumCanvasY(const SpectrumPicture& s, const PixelBuffer& buffer, int storedRow) {
  return StoredRow(storedRow, s.ph, buffer.order) * s.scale;
}

SpectrumPicture RenderSpectrum(const PixelBuffer& buffer, const std::string& title, bool caption) {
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

  const std::string size = std::to_string(pw) + "x" + std::to_string(ph);
  const auto ring = [](const char* what, int radius, int sum) {
    return std::string(what) + " r=" + std::to_string(radius) + " (sum " + std::to_string(sum) +
           ")";
  };
  const int saturated = SaturatedRingSamples(spectrum);
  std::vector<Label> labels = {
      {{}, CaptionTitle(title) + ": spectrum of the " + size + " crop"},
      {{kLowRingColour}, ring("strongest low-frequency ring", a.lowRadius, a.lowMax)},
      {{kTroughRingColour}, ring("weakest middle ring", a.troughRadius, a.trough)},
      {{kPeakRingColour}, ring("strongest outer ring", a.peakRadius, a.peakSum)},
      {{kInnerRingColour, kOuterRingColour},
       "rings at half and 3/2 of the peak radius r=" + std::to_string(a.innerRadius) +
           ", r=" + std::to_string(a.outerRadius)},
      {{},
       "ring samples at 255: " + std::to_string(saturated * 100 / zorv::kRingScanSamples) + " %"}};
  if (a.status == zorv::RingStatus::kNoDip) {
    labels.push_back({{}, "not scored: no dip (-1)"});
    labels.push_back({{}, "middle rings above 95 % of the low ring"});
  } else if (a.status == zorv::RingStatus::kNoPeak) {
    labels.push_back({{}, "not scored: no peak (-2)"});
    labels.push_back({{}, "outer peak below 102 % of the weakest middle ring"});
  } else {
    labels.push_back({{}, "ring score " + std::to_string(a.result)});
  }
  if (a.status != zorv::RingStatus::kScored && 2 * saturated >= zorv::kRingScanSamples)
    labels.push_back({{}, "spectrum saturated: its rings cannot be told apart"});

  const int imageW = pw * out.scale, imageH = ph * out.scale;
  CaptionedCanvas captioned = MakeCaptionedCanvas(imageW, imageH, labels, caption);
  out.canvas = std::move(captioned.canvas);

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
  if (caption) {
    captioned.canvas = std::move(out.canvas);
    DrawCaption(captioned);
    out.canvas = std::move(captioned.canvas);
  }
  out.caption = std::move(captioned.layout);
  return out;
}

}  // namespace zorv_tool
