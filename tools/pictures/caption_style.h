// How the captions of the spectrum and mask pictures look, in one place: the
// colours, the margin, the narrowest canvas, and how large the text is drawn
// for the width of the picture.
#ifndef ZORV_TOOLS_PICTURES_CAPTION_STYLE_H
#define ZORV_TOOLS_PICTURES_CAPTION_STYLE_H

#include <algorithm>

#include "pictures/canvas.h"

namespace zorv_tool {

struct CaptionStyle {
  Rgb background{24, 24, 24};
  Rgb text{235, 235, 235};
  int margin = 6;           // canvas pixels around the picture and the caption, at text scale 1
  int minWidth = 360;       // the narrowest canvas: a 152-pixel print still gets a readable legend
  int pixelsPerStep = 700;  // the text grows by one pixel per glyph pixel for each this much width
  int maxTextScale = 4;
  int labelGap = 3;  // glyph advances between two labels on one line
  int swatch = 7;    // side of a colour swatch, at text scale 1
};

inline const CaptionStyle& Captions() {
  static const CaptionStyle style;
  return style;
}

// Glyph pixels are drawn as squares of this many canvas pixels, so that a
// caption keeps about the same share of the picture at every size.
inline int CaptionTextScale(int canvasWidth) {
  const CaptionStyle& s = Captions();
  return std::max(1, std::min(s.maxTextScale, canvasWidth / s.pixelsPerStep + 1));
}

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_PICTURES_CAPTION_STYLE_H
