#include "pictures/canvas.h"

#include <sstream>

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

std::vector<std::string> WrapText(const std::string& text, int maxWidth) {
  std::vector<std::string> lines;
  std::istringstream words(text);
  std::string word, line;
  while (words >> word) {
    const std::string candidate = line.empty() ? word : line + " " + word;
    if (!line.empty() && TextWidth(candidate) > maxWidth) {
      lines.push_back(line);
      line = word;
    } else {
      line = candidate;
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::vector<PlacedWord> LayoutCaption(const std::vector<Segment>& segments, int maxWidth,
                                      int& lines) {
  std::vector<PlacedWord> placed;
  int x = 0, line = 0;
  for (const auto& seg : segments) {
    std::istringstream words(seg.text);
    std::string word;
    while (words >> word) {
      const int w = TextWidth(word);
      if (x > 0 && x + w > maxWidth) {
        x = 0;
        ++line;
      }
      placed.push_back(PlacedWord{x, line, word, seg.colour});
      x += w + kGlyphAdvance;
    }
    x += kGlyphAdvance;  // wider gap between segments
  }
  lines = placed.empty() ? 0 : line + 1;
  return placed;
}

void DrawCaption(Canvas& canvas, int left, int top, const std::vector<PlacedWord>& words) {
  for (const auto& w : words) canvas.Text(left + w.x, top + w.line * kLineHeight, w.text, w.colour);
}

}  // namespace zorv_tool
