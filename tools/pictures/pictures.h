// The two explanatory pictures: the spectrum that Zorv4 scores with the
// rings that decided its result, and the picture with its row spans and
// centroid.
#ifndef ZORV_TOOLS_PICTURES_PICTURES_H
#define ZORV_TOOLS_PICTURES_PICTURES_H

#include <string>
#include <vector>

#include "image/gray_picture.h"
#include "measure/measurement.h"
#include "pictures/canvas.h"

namespace zorv_tool {

struct RingOverlay {
  int radius;
  Rgb colour;
  const char* label;
};

struct SpectrumPicture {
  Canvas canvas{1, 1, Rgb{0, 0, 0}};
  int scale = 1;  // canvas pixels per spectrum sample
  int pw = 0;
  int ph = 0;
  zorv::RingAnalysis rings{};
  std::vector<RingOverlay> overlays;  // in drawing order, the last on top
  CaptionLayout caption;              // empty without a caption
};

// Zoom used for a spectrum or picture whose larger side is `side`.
int PictureScale(int side, int target, int maxScale);

// Spectrum samples shown with the picture's orientation: stored row y of the
// spectrum is drawn at canvas row StoredRow(y) * scale, as the picture is.
// With `caption`, a legend in words lies below the spectrum; without, the
// canvas is the spectrum alone (for thumbnails).
SpectrumPicture RenderSpectrum(const PixelBuffer& buffer, const std::string& title,
                               bool caption = true);

// Canvas row and column of spectrum sample (column x, stored row y).
int SpectrumCanvasX(const SpectrumPicture& s, int x);
int SpectrumCanvasY(const SpectrumPicture& s, const PixelBuffer& buffer, int storedRow);

struct MaskPicture {
  Canvas canvas{1, 1, Rgb{0, 0, 0}};
  int scale = 1;
  Measurement measurement;
  CaptionLayout caption;
};

MaskPicture RenderMask(const PixelBuffer& buffer, const MeasureOptions& options,
                       const std::string& title, bool caption = true);

// A caption's title: a long file name shortened in the middle.
std::string CaptionTitle(const std::string& title);

extern const Rgb kLowRingColour, kTroughRingColour, kPeakRingColour, kInnerRingColour,
    kOuterRingColour, kSpanTint, kCentroidColour;

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_PICTURES_PICTURES_H
