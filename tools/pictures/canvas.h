// An RGB picture to draw on, and its PNG output.
#ifndef ZORV_TOOLS_PICTURES_CANVAS_H
#define ZORV_TOOLS_PICTURES_CANVAS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorv_tool {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr int kGlyphAdvance = 6;  // 5 pixels and a gap
constexpr int kGlyphHeight = 9;   // 7 above the baseline, 2 for descenders
constexpr int kLineHeight = 12;   // a glyph and the spacing

class Canvas {
 public:
  Canvas(int width, int height, Rgb background);
  int width() const { return width_; }
  int height() const { return height_; }
  // Points outside the canvas are ignored.
  void Set(int x, int y, Rgb colour);
  Rgb Get(int x, int y) const;
  void Fill(int x, int y, int w, int h, Rgb colour);
  // Glyph pixels drawn as squares of `scale` canvas pixels.
  void Text(int x, int y, const std::string& text, Rgb colour, int scale = 1);
  const std::vector<std::uint8_t>& rgb() const { return rgb_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> rgb_;
};

int TextWidth(const std::string& text, int scale = 1);

// One label of a caption: colour swatches (the marks it names), then its
// text. A label is never split: lines break between labels only.
struct Label {
  std::vector<Rgb> swatches;
  std::string text;
};
struct PlacedLabel {
  int x, line;
  std::size_t label;  // index into CaptionLayout::labels
};
struct CaptionLayout {
  std::vector<Label> labels;
  std::vector<PlacedLabel> placed;
  int lines = 0;
  int scale = 1;  // text scale
  int LineHeight() const { return kLineHeight * scale; }
  int Height() const { return lines * LineHeight(); }
};

// Width of a label on its own, at text scale `scale`.
int LabelWidth(const Label& label, int scale);

// Lays the labels out in lines of at most `maxWidth` canvas pixels; a label
// wider than that takes a line of its own.
CaptionLayout LayoutCaption(const std::vector<Label>& labels, int maxWidth, int scale);
void DrawCaption(Canvas& canvas, int left, int top, const CaptionLayout& layout);

// A caption under a picture of imageW x imageH canvas pixels: the canvas
// is at least as wide as the caption style's minimum and as the widest
// label, and tall enough for the wrapped caption.
struct CaptionedCanvas {
  Canvas canvas{1, 1, Rgb{0, 0, 0}};
  CaptionLayout layout;
  int captionTop = 0;
};
CaptionedCanvas MakeCaptionedCanvas(int imageW, int imageH, const std::vector<Label>& labels,
                                    bool withCaption);
void DrawCaption(CaptionedCanvas& c);

// Writes an 8-bit RGB PNG; false with a reason on failure.
bool WritePng(const std::string& path, const Canvas& canvas, std::string& error);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_PICTURES_CANVAS_H
