// The picture as the spatial measures see it: the row span of every stored
// row tinted, the centroid that Zorv2 reports marked with a cross.
#include <algorithm>
#include <utility>
#include <vector>

#include "measure/library_internals.h"
#include "pictures/pictures.h"

namespace zorv_tool {

const Rgb kSpanTint{255, 120, 0};
const Rgb kCentroidColour{0, 160, 255};

namespace {

std::uint8_t Blend(int v, int tint) {
  return static_cast<std::uint8_t>((v + tint) / 2);
}

}  // namespace

MaskPicture RenderMask(const PixelBuffer& buffer, const MeasureOptions& options,
                       const std::string& title, bool caption) {
  MaskPicture out;
  MeasureOptions plain = options;
  plain.details = false;
  out.measurement = MeasureBuffer(buffer, plain);
  const Measurement& m = out.measurement;
  const int w = buffer.width, h = buffer.height;
  out.scale = PictureScale(std::max(w, h), 512, 4);
  const int s = out.scale;

  std::vector<Label> labels = {
      {{}, CaptionTitle(title) + ": " + std::to_string(w) + "x" + std::to_string(h) + " picture"},
      {{kSpanTint},
       "row spans at threshold " + std::to_string(m.threshold) + ": coverage " +
           std::to_string(m.coverage) + " %"}};
  if (m.hasOffset)
    labels.push_back({{kCentroidColour},
                      "centroid offset (" + std::to_string(m.offsetX) + ", " +
                          std::to_string(m.offsetY) + ") from the centre"});
  if (m.hasStats)
    labels.push_back(
        {{}, "gray mean " + std::to_string(m.mean) + ", variance " + std::to_string(m.variance)});
  if (!m.hasOffset) labels.push_back({{}, "no dark pixel at or below the threshold"});
  CaptionedCanvas captioned = MakeCaptionedCanvas(w * s, h * s, labels, caption);
  out.canvas = std::move(captioned.canvas);

  for (int row = 0; row < h; ++row) {
    const int y = StoredRow(row, h, buffer.order);
    const std::uint8_t* line = buffer.data() + static_cast<std::size_t>(y) * buffer.stride;
    const zorv::RowSpan span = RowSpanOf(line, w, m.threshold);
    for (int x = 0; x < w; ++x) {
      const int v = line[x];
      const bool inSpan = span.first >= 0 && x >= span.first && x <= span.last;
      const Rgb c = inSpan
                        ? Rgb{Blend(v, kSpanTint.r), Blend(v, kSpanTint.g), Blend(v, kSpanTint.b)}
                        : Rgb{line[x], line[x], line[x]};
      out.canvas.Fill(x * s, row * s, s, s, c);
    }
  }
  if (m.hasOffset) {
    // The offset is from (width/2, height/2) in row-index terms.
    const int cx = m.offsetX + w / 2;
    const int cy = RowIndexOfPictureRow(m.offsetY + h / 2, h, buffer.order);
    const int arm = std::max(3, std::min(w, h) * s / 20);
    const int px = cx * s + s / 2, py = cy * s + s / 2;
    for (int d = -arm; d <= arm; ++d) {
      out.canvas.Fill(px + d, py - 1, 1, 3, kCentroidColour);
      out.canvas.Fill(px - 1, py + d, 3, 1, kCentroidColour);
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
