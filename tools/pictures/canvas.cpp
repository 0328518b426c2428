#include "pictures/canvas.h"

#include <algorithm>

#include "pictures/caption_style.h"

namespace zorv_tool {

Canvas::Canvas(int width, int height, Rgb background)
    : width_(width),
      height_(height),
      rgb_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
  for (std::size_t i = 0; i < rgb_.size(); i += 3) {
    rgb_[i] = background.r;
    rgb_[i + 1] = background.g;
    rgb_[i + 2] = background.b;
  }
}

void Canvas::Set(int x, int y, Rgb c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x)) *
                        3;
  rgb_[i] = c.r;
  rgb_[i + 1] = c.g;
  rgb_[i + 2] = c.b;
}

Rgb Canvas::Get(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgb{0, 0, 0};
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x)) *
                        3;
  return Rgb{rgb_[i], rgb_[i + 1], rgb_[i + 2]};
}

void Canvas::Fill(int x, int y, int w, int h, Rgb colour) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) Set(xx, yy, colour);
}

int LabelWidth(const Label& label, int scale) {
  const CaptionStyle& style = Captions();
  const int swatches = static_cast<int>(label.swatches.size()) * (style.swatch + 2) * scale;
  return swatches + (swatches ? scale : 0) + TextWidth(label.text, scale);
}

CaptionLayout LayoutCaption(const std::vector<Label>& labels, int maxWidth, int scale) {
  CaptionLayout layout;
  layout.labels = labels;
  layout.scale = scale;
  const int gap = Captions().labelGap * kGlyphAdvance * scale;
  int x = 0, line = 0;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const int w = LabelWidth(labels[i], scale);
    if (x > 0 && x + w > maxWidth) {
      x = 0;
      ++line;
    }
    layout.placed.push_back(PlacedLabel{x, line, i});
    x += w + gap;
  }
  layout.lines = layout.placed.empty() ? 0 : line + 1;
  return layout;
}

void DrawCaption(Canvas& canvas, int left, int top, const CaptionLayout& layout) {
  const CaptionStyle& style = Captions();
  const int s = layout.scale;
  for (const auto& p : layout.placed) {
    int x = left + p.x;
    const int y = top + p.line * layout.LineHeight();
    const Label& label = layout.labels[p.label];
    for (const Rgb& colour : label.swatches) {
      canvas.Fill(x, y, style.swatch * s, style.swatch * s, colour);
      x += (style.swatch + 2) * s;
    }
    if (!label.swatches.empty()) x += s;
    canvas.Text(x, y, label.text, style.text, s);
  }
}

CaptionedCanvas MakeCaptionedCanvas(int imageW, int imageH, const std::vector<Label>& labels,
                                    bool withCaption) {
  CaptionedCanvas c;
  const CaptionStyle& style = Captions();
  if (!withCaption) {
    c.canvas = Canvas(imageW, imageH, style.background);
    c.captionTop = imageH;
    return c;
  }
  int width = std::max(imageW, style.minWidth);
  const int scale = CaptionTextScale(width);
  const int margin = style.margin * scale;
  for (const auto& label : labels) width = std::max(width, LabelWidth(label, scale) + 2 * margin);
  c.layout = LayoutCaption(labels, width - 2 * margin, scale);
  c.captionTop = imageH + margin;
  c.canvas = Canvas(width, c.captionTop + c.layout.Height() + margin, style.background);
  return c;
}

void DrawCaption(CaptionedCanvas& c) {
  DrawCaption(c.canvas, Captions().margin * c.layout.scale, c.captionTop, c.layout);
}

}  // namespace zorv_tool
