// An RGB picture to draw on, and its PNG output.
#ifndef ZORV_TOOLS_PICTURES_CANVAS_H
#define ZORV_TOOLS_PICTURES_CANVAS_H

#include <cstdint>
#include <string>
#include <vector>

namespace zorv_tool {

struct Rgb {
  std::uint8_t r, g, b;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

constexpr int kGlyphAdvance = 6;  // 5 pixels and a gap
constexpr int kLineHeight = 10;   // 7 pixels and the spacing

class Canvas {
 public:
  Canvas(int width, int height, Rgb background);
  int width() const { return width_; }
  int height() const { return height_; }
  // Points outside the canvas are ignored.
  void Set(int x, int y, Rgb colour);
  Rgb Get(int x, int y) const;
  void Fill(int x, int y, int w, int h, Rgb colour);
  void Text(int x, int y, const std::string& text, Rgb colour);
  const std::vector<std::uint8_t>& rgb() const { return rgb_; }

 private:
  int width_;
  int height_;
  std::vector<std::uint8_t> rgb_;
};

int TextWidth(const std::string& text);

// Splits words into lines of at most `maxWidth` pixels.
std::vector<std::string> WrapText(const std::string& text, int maxWidth);

// Caption text in coloured pieces, laid out word by word in lines.
struct Segment {
  std::string text;
  Rgb colour;
};
struct PlacedWord {
  int x, line;
  std::string text;
  Rgb colour;
};
std::vector<PlacedWord> LayoutCaption(const std::vector<Segment>& segments, int maxWidth,
                                      int& lines);
void DrawCaption(Canvas& canvas, int left, int top, const std::vector<PlacedWord>& words);

// Writes an 8-bit RGB PNG; false with a reason on failure.
bool WritePng(const std::string& path, const Canvas& canvas, std::string& error);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_PICTURES_CANVAS_H
