// TIFF through libtiff, from memory: 8-bit samples, stripped (not tiled),
// contiguous planes, gray (min-is-black or min-is-white), palette or RGB(A).
// libtiff's messages go to this decode's error text, never to stderr.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "readers/readers.h"

#if defined(ZORV_TOOL_HAVE_TIFF)
#include <tiffio.h>
#endif

namespace zorv_tool {

#if !defined(ZORV_TOOL_HAVE_TIFF)

bool TiffSupported() {
  return false;
}

DecodeStatus DecodeTiff(const std::uint8_t*, std::size_t, const ReadLimits&, Picture&) {
  return DecodeStatus::Fail("this zorv was built without TIFF support (libtiff)");
}

#else

namespace {

struct Source {
  const std::uint8_t* bytes;
  std::size_t size;
  std::uint64_t pos;
  std::string error;
};

tmsize_t ReadProc(thandle_t h, void* out, tmsize_t n) {
  auto* s = static_cast<Source*>(h);
  if (n <= 0 || s->pos >= s->size) return 0;
  const std::uint64_t left = s->size - s->pos;
  const std::uint64_t count = std::min<std::uint64_t>(left, static_cast<std::uint64_t>(n));
  std::memcpy(out, s->bytes + s->pos, static_cast<std::size_t>(count));
  s->pos += count;
  return static_cast<tmsize_t>(count);
}
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
  return 0;
}
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Source*>(h);
  std::uint64_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
  if (off > UINT64_MAX - base) return static_cast<toff_t>(-1);
  s->pos = base + off;  // reads past the end return 0 bytes
  return s->pos;
}
int CloseProc(thandle_t) {
  return 0;
}
toff_t SizeProc(thandle_t h) {
  return static_cast<Source*>(h)->size;
}
int MapProc(thandle_t, void**, toff_t*) {
  return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* s = static_cast<Source*>(user);
  if (s->error.empty()) {
    char text[200];
    std::vsnprintf(text, sizeof text, fmt, ap);
    s->error = text;
  }
  return 1;  // handled: nothing reaches stderr
}
int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

DecodeStatus Fail(const Source& src, const std::string& what) {
  return DecodeStatus::Fail("TIFF: " + (src.error.empty() ? what : what + " (" + src.error + ")"));
}

}  // namespace

bool TiffSupported() {
  return true;
}

DecodeStatus DecodeTiff(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                        Picture& out) {
  Source src{bytes, size, 0, {}};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) return DecodeStatus::Fail("out of memory");
  TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, &src);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, &src);
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, 256 << 20);
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("input", "rm", &src, ReadProc, WriteProc,
                                                          SeekProc, CloseProc, SizeProc, MapProc,
                                                          UnmapProc, opts));
  TIFFOpenOptionsFree(opts);
  if (!tif) return Fail(src, "cannot open");

  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
  std::uint16_t format = SAMPLEFORMAT_UINT;
  if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &height))
    return Fail(src, "missing image size");
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLEFORMAT, &format);
  if (!TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric))
    return Fail(src, "missing photometric interpretation");
  if (bits == 16) return Fail(src, "16-bit samples are not supported; convert to 8 bits");
  if (bits != 8 || format != SAMPLEFORMAT_UINT)
    return Fail(src, std::to_string(bits) + "-bit samples are not supported (8-bit only)");
  if (TIFFIsTiled(tif.get())) return Fail(src, "tiled TIFF is not supported");
  const bool gray = photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE;
  const bool palette = photometric == PHOTOMETRIC_PALETTE;
  const bool rgb = photometric == PHOTOMETRIC_RGB;
  if (!gray && !palette && !rgb)
    return Fail(src,
                "photometric interpretation " + std::to_string(photometric) + " is not supported");
  const int colourSamples = rgb ? 3 : 1;
  if (spp < colourSamples || spp > colourSamples + 1)
    return Fail(src, std::to_string(spp) + " samples per pixel are not supported");
  if (spp > 1 && planar != PLANARCONFIG_CONTIG)
    return Fail(src, "separate colour planes are not supported");

  DecodeStatus sized = CheckPictureSize(width, height, limits);
  if (!sized.ok) return sized;

  std::uint8_t lut[256];
  for (int i = 0; i < 256; ++i) lut[i] = static_cast<std::uint8_t>(i);
  if (palette) {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif.get(), TIFFTAG_COLORMAP, &r, &g, &b)) return Fail(src, "missing palette");
    for (int i = 0; i < 256; ++i) lut[i] = Luma(r[i] >> 8, g[i] >> 8, b[i] >> 8);
  } else if (photometric == PHOTOMETRIC_MINISWHITE) {
    for (int i = 0; i < 256; ++i) lut[i] = static_cast<std::uint8_t>(255 - i);
  }

  const tmsize_t line = TIFFScanlineSize(tif.get());
  const std::uint64_t expected = static_cast<std::uint64_t>(width) * spp;
  if (line <= 0 || static_cast<std::uint64_t>(line) != expected)
    return Fail(src, "unexpected scanline size");
  std::vector<std::uint8_t> row(static_cast<std::size_t>(line));
  out = MakePicture(static_cast<int>(width), static_cast<int>(height), 0);
  for (std::uint32_t y = 0; y < height; ++y) {
    if (TIFFReadScanline(tif.get(), row.data(), y, 0) < 0)
      return Fail(src, "cannot read row " + std::to_string(y));
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::uint8_t* px = row.data() + static_cast<std::size_t>(x) * spp;
      out.at(static_cast<int>(x), static_cast<int>(y)) =
          rgb ? Luma(px[0], px[1], px[2]) : lut[px[0]];
    }
  }
  return DecodeStatus::Ok();
}

#endif

}  // namespace zorv_tool
