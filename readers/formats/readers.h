// Image decoders for untrusted input. Every decoder works on bytes in memory
// (so that it can be fuzzed), checks each header field against the real data
// size before allocating, and reports a fault as a one-line reason instead of
// throwing or crashing.
#ifndef ZORV_READERS_FORMATS_READERS_H
#define ZORV_READERS_FORMATS_READERS_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "image/gray_picture.h"

namespace zorv_tool {

constexpr std::int64_t kDefaultMaxPixels = 100'000'000;

struct ReadLimits {
  std::int64_t maxPixels = kDefaultMaxPixels;  // width * height above this is refused
  // Called by CheckPictureSize with a size that passed, before the reader
  // allocates its pixels (the batch reserves its memory there); false refuses
  // the picture.
  std::function<bool(std::int64_t width, std::int64_t height)> beforeAllocating = nullptr;
  // A larger file is refused unread; 0 takes MaxFileBytes' default.
  std::uint64_t maxFileBytes = 0;
};

// `text` on one line: each run of control characters (newlines from a codec's
// message, tabs) becomes one space, so a reason fits a table row and the
// "zorv: PATH: reason" line.
std::string OneLine(const std::string& text);

// Result of one decode: ok, or a one-line reason such as "truncated pixel data".
struct DecodeStatus {
  bool ok = false;
  std::string error;
  // The header's size when a failure came after it was read, else 0.
  int width = 0;
  int height = 0;

  static DecodeStatus Ok() { return DecodeStatus{true, {}, 0, 0}; }
  static DecodeStatus Fail(const std::string& why) {
    return DecodeStatus{false, OneLine(why), 0, 0};
  }
};

// Refuses sizes below 1, above the limit or too large for the library's int
// sizes and buffer arithmetic, then calls limits.beforeAllocating unless
// `reserve` is false. Call before allocating pixels; a reader then sets
// out.width and out.height, so that a later failure can name the size. A
// reader with further checks of its header passes false first and calls it
// again once they pass, so that a lying header reserves nothing.
DecodeStatus CheckPictureSize(std::int64_t width, std::int64_t height, const ReadLimits& limits,
                              bool reserve = true);

// Compressed formats whose header alone decides the picture's size (JPEG,
// JPEG 2000): no real file packs more than this many pixels in one byte, so
// a short file declaring a large picture is refused before the codec
// allocates it. Small pictures (below 8 Mpixels) always pass.
constexpr std::int64_t kMaxPixelsPerByte = 2048;
DecodeStatus CheckCompressedSize(std::int64_t width, std::int64_t height, std::size_t bytes);

// Samples of more than 8 bits (maxval m = 2^bits - 1, or a PGM's maxval) are
// scaled to 8 bits, rounded to nearest: (v * 255 + m / 2) / m.
inline std::uint8_t ScaleSample(std::uint32_t v, std::uint32_t m) {
  return static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) * 255 + m / 2) / m);
}

// A gray level with an 8-bit alpha composited over white, the background of
// a print: (g * a + 255 * (255 - a) + 127) / 255.
inline std::uint8_t OverWhite(std::uint8_t gray, std::uint8_t alpha) {
  return static_cast<std::uint8_t>((gray * alpha + 255 * (255 - alpha) + 127) / 255);
}

// PGM/PPM: P2, P5 (gray) and P3, P6 (colour, converted by luma), maxval 1 to
// 65535 (above 255 as two bytes per sample, most significant first).
DecodeStatus DecodePnm(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       Picture& out);
// BMP: 1-, 4- and 8-bit palette (also RLE4/RLE8), 24- and 32-bit, bottom-up
// or top-down.
DecodeStatus DecodeBmp(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       Picture& out);
// PNG through libpng: every colour type and depth; alpha (tRNS too) over white.
DecodeStatus DecodePng(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       Picture& out);
// One picture of a file, named by `part`: empty for a file's first (or only)
// picture, "[2]", "[3]", ... for the further pages of a multi-page TIFF.
using ImageSink = std::function<void(const std::string& part, Picture& picture)>;

// TIFF through libtiff: 1-, 4-, 8- and 16-bit gray, palette or RGB(A),
// stripped or tiled, contiguous or separate planes. DecodeTiff reads the first
// page; DecodeTiffPages hands each page to `sink` in turn and fails at the
// first page it cannot read (naming it).
DecodeStatus DecodeTiff(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                        Picture& out);
DecodeStatus DecodeTiffPages(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                             const ImageSink& sink);
bool TiffSupported();
// WSQ (FBI wavelet scalar quantization), 8-bit gray.
DecodeStatus DecodeWsq(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       Picture& out);
// JPEG through libjpeg: gray, or colour decoded to RGB and converted by luma;
// baseline, extended and progressive, 8 bits per sample.
DecodeStatus DecodeJpeg(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                        Picture& out);
bool JpegSupported();
// JPEG 2000 through OpenJPEG, as a JP2 file or a bare codestream: gray,
// gray+alpha, RGB or RGBA at 1 to 16 bits per sample (scaled to 8 bits as
// above, colour by luma, alpha over white).
DecodeStatus DecodeJpeg2000(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                            Picture& out);
bool Jpeg2000Supported();

}  // namespace zorv_tool

#endif  // ZORV_READERS_FORMATS_READERS_H
