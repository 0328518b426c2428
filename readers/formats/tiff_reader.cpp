// TIFF through libtiff, from memory: 1-, 2-, 4-, 8- and 16-bit samples,
// stripped or tiled, contiguous or separate planes, gray (min-is-black or
// min-is-white), palette or RGB, with or without alpha; every page.
// libtiff's messages go to this decode's error text, never to stderr.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "formats/readers.h"

#if defined(ZORV_TOOL_HAVE_TIFF)
#include <tiffio.h>
#endif

namespace zorv_tool {

#if !defined(ZORV_TOOL_HAVE_TIFF)

// Without ZORV_TOOL_HAVE_TIFF these three stubs stand in for the reader, so callers link unchanged
// and get a reason instead of a picture.
bool TiffSupported() {
  return false;
}

DecodeStatus DecodeTiff(const std::uint8_t*, std::size_t, const ReadLimits&, Picture&) {
  return DecodeStatus::Fail("this zorv was built without TIFF support (libtiff)");
}

DecodeStatus DecodeTiffPages(const std::uint8_t*, std::size_t, const ReadLimits&,
                             const ImageSink&) {
  return DecodeStatus::Fail("this zorv was built without TIFF support (libtiff)");
}

#else

namespace {

// The file in memory as libtiff sees it: the I/O callbacks get it as their handle and OnError as
// its user pointer. It borrows the bytes and must outlive the TIFF handle.
struct Source {
  const std::uint8_t* bytes;
  std::size_t size;
  std::uint64_t pos;
  std::string error;
};

tmsize_t ReadProc(thandle_t h, void* out, tmsize_t n) {
  auto* s = static_cast<Source*>(h);
  // SeekProc may leave pos beyond the end, so this test must come before the subtraction below,
  // which would otherwise wrap.
  if (n <= 0 || s->pos >= s->size) return 0;
  const std::uint64_t left = s->size - s->pos;
  // A read across the end is cut short: at position 8 of 10 bytes, a request for 4 copies 2.
  const std::uint64_t count = std::min<std::uint64_t>(left, static_cast<std::uint64_t>(n));
  std::memcpy(out, s->bytes + s->pos, static_cast<std::size_t>(count));
  s->pos += count;
  return static_cast<tmsize_t>(count);
}
// The file is opened for reading only, so a write reports 0 bytes written.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
  return 0;
}
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<Source*>(h);
  std::uint64_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
  // The offset is unsigned; a sum that would wrap is refused and the position stays as it was.
  if (off > UINT64_MAX - base) return static_cast<toff_t>(-1);
  s->pos = base + off;  // reads past the end return 0 bytes
  return s->pos;
}
// The bytes belong to the caller, so closing has nothing to release.
int CloseProc(thandle_t) {
  return 0;
}
toff_t SizeProc(thandle_t h) {
  return static_cast<Source*>(h)->size;
}
// Returning 0 says that no mapping is available, so data comes through ReadProc.
int MapProc(thandle_t, void**, toff_t*) {
  return 0;
}
void UnmapProc(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
  auto* s = static_cast<Source*>(user);
  // Only the first message is kept; later ones are dropped. vsnprintf cuts it to 199 characters
  // plus the terminator.
  if (s->error.empty()) {
    char text[200];
    std::vsnprintf(text, sizeof text, fmt, ap);
    // Nothing may be thrown through libtiff, which would skip its clean-up.
    try {
      s->error = OneLine(text);  // libtiff's texts may hold newlines
    } catch (...) {
    }
  }
  return 1;  // handled: nothing reaches stderr
}
// A nonzero result marks the warning as handled, so libtiff's default handler does not print it.
int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

// Lets a unique_ptr own the handle, so each return from ReadPages closes it.
struct TiffCloser {
  void operator()(TIFF* t) const { TIFFClose(t); }
};

// Adds libtiff's own message, if one was recorded, in brackets after the reader's reason: "TIFF:
// cannot open (message)".
DecodeStatus Fail(const Source& src, const std::string& what) {
  return DecodeStatus::Fail("TIFF: " + (src.error.empty() ? what : what + " (" + src.error + ")"));
}

// How a page's samples become gray.
struct Layout {
  std::uint32_t width = 0, height = 0;
  std::uint16_t bits = 1, spp = 1, photometric = 0;
  bool separate = false, tiled = false;
  int colourSamples = 1;       // 3 for RGB
  bool alpha = false;          // the sample after the colour is alpha
  bool premultiplied = false;  // associated alpha
  // Filled for palette pages only, in its first 2^bits entries; 256 are enough because 16-bit
  // indices are refused.
  std::uint8_t lut[256] = {};  // gray of each 8-bit value or palette index
  bool palette = false;
  // ReadBlocks multiplies this by expansion to bound its block buffer.
  std::uint64_t largestStored = 0;  // bytes of the largest stored strip or tile
  std::uint64_t expansion = 1;      // MaxExpansion of the compression
};

// Sample `k` of pixel `x` of one row of `n` samples per pixel, scaled to 8 bits
// (palette indices are returned as they are).
std::uint32_t RawSample(const std::uint8_t* row, std::uint32_t x, int n, int k, int bits) {
  const std::uint64_t i =
      static_cast<std::uint64_t>(x) * static_cast<std::uint64_t>(n) + static_cast<std::uint64_t>(k);
  if (bits == 8) return row[i];
  if (bits == 16) {
    std::uint16_t v;
    std::memcpy(&v, row + 2 * i, 2);  // libtiff hands samples over in host order
    return v;
  }
  // Packed samples run from the high bit down, and 1, 2 or 4 bits never straddle a byte. For 4-bit
  // gray, x = 3 gives bit 12, so byte 1 with shift 0: the low half.
  const std::uint64_t bit = i * static_cast<std::uint64_t>(bits);
  const int shift = 8 - bits - static_cast<int>(bit % 8);
  return (row[bit / 8] >> shift) & ((1u << bits) - 1);
}

// Brings each depth to 0..255: a 4-bit 10 becomes (10 * 255 + 7) / 15 = 170, and a 1-bit 1 becomes
// 255. Not for palette indices, which must reach the table unscaled.
std::uint8_t Scaled(const Layout& l, std::uint32_t raw) {
  return l.bits == 16  ? ScaleSample(raw, 65535)
         : l.bits == 8 ? static_cast<std::uint8_t>(raw)
                       : ScaleSample(raw, (1u << l.bits) - 1);
}

// Gray of one pixel from its samples, raw as read.
std::uint8_t PixelGray(const Layout& l, const std::uint32_t* raw) {
  std::uint8_t g;
  if (l.palette) {
    g = l.lut[raw[0]];
  } else if (l.colourSamples == 3) {
    g = Luma(Scaled(l, raw[0]), Scaled(l, raw[1]), Scaled(l, raw[2]));
  } else {
    g = Scaled(l, raw[0]);
    // Inverted after scaling, so it works alike for each depth: a 1-bit 0 becomes 255, white.
    if (l.photometric == PHOTOMETRIC_MINISWHITE) g = static_cast<std::uint8_t>(255 - g);
  }
  if (!l.alpha) return g;
  // Alpha follows the colour samples, at index 1 for gray or palette and 3 for RGB.
  const std::uint8_t a = Scaled(l, raw[l.colourSamples]);
  // The gray is already multiplied by alpha, so only the white share is added: 100 with alpha 128
  // gives 227. The clamp covers a gray larger than its alpha, whose sum would pass 255.
  if (l.premultiplied) return static_cast<std::uint8_t>(std::min(255, g + 255 - a));
  return OverWhite(g, a);
}

// Largest plausible expansion of the stored bytes by a compression scheme.
std::uint64_t MaxExpansion(std::uint16_t compression) {
  // Used to refuse headers that promise far more pixels than the stored bytes could yield, so each
  // value has to err on the high side.
  switch (compression) {
    case COMPRESSION_NONE:
      return 1;
    // A two-byte run stands for at most 128 bytes, hence 64 per stored byte.
    case COMPRESSION_PACKBITS:
      return 64;
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
      return 1032;
    default:
      return 4096;  // LZW codes stand for at most 4096 bytes; fax codes are denser still
  }
}

// Fills the layout in a fixed order: tags, supported combinations, picture size, palette, block
// locations, and last the memory reservation. The pixel readers rely on the combinations let
// through here, so a newly accepted depth or sample count needs changes in them too.
DecodeStatus ReadLayout(TIFF* tif, const Source& src, const ReadLimits& limits, Layout& l,
                        Picture& out) {
  std::uint16_t planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &l.width) ||
      !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &l.height))
    return Fail(src, "missing image size");
  // The Defaulted calls supply TIFF's own defaults for absent tags, such as 1 bit and 1 sample.
  // Photometric has no default, so its absence is an error.
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &l.bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &l.photometric))
    return Fail(src, "missing photometric interpretation");
  if (format != SAMPLEFORMAT_UINT)
    return Fail(src, "sample format " + std::to_string(format) +
                         " is not supported (unsigned integers only)");
  if (l.bits != 1 && l.bits != 2 && l.bits != 4 && l.bits != 8 && l.bits != 16)
    return Fail(src, std::to_string(l.bits) + "-bit samples are not supported (1, 2, 4, 8, 16)");
  const bool gray =
      l.photometric == PHOTOMETRIC_MINISBLACK || l.photometric == PHOTOMETRIC_MINISWHITE;
  l.palette = l.photometric == PHOTOMETRIC_PALETTE;
  const bool rgb = l.photometric == PHOTOMETRIC_RGB;
  if (!gray && !l.palette && !rgb)
    return Fail(src, "photometric interpretation " + std::to_string(l.photometric) +
                         " is not supported (gray, palette or RGB)");
  if (l.palette && l.bits == 16) return Fail(src, "16-bit palette indices are not supported");
  l.colourSamples = rgb ? 3 : 1;
  // At most one sample beyond the colour: 1 or 2 for gray and palette, 3 or 4 for RGB. This is
  // what keeps the four-entry raw arrays of the pixel readers within bounds.
  if (l.spp < l.colourSamples || l.spp > l.colourSamples + 1)
    return Fail(src, std::to_string(l.spp) + " samples per pixel are not supported");
  if (l.spp > l.colourSamples) {
    std::uint16_t count = 0;
    std::uint16_t* kinds = nullptr;
    // An extra sample that is not declared as alpha leaves alpha false; it is still read with the
    // pixel but has no effect on its gray.
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && count == 1 && kinds) {
      l.alpha = kinds[0] == EXTRASAMPLE_ASSOCALPHA || kinds[0] == EXTRASAMPLE_UNASSALPHA;
      l.premultiplied = kinds[0] == EXTRASAMPLE_ASSOCALPHA;
    }
  }
  // With one sample per pixel both planar settings store the same data, so such a page takes the
  // contiguous path.
  l.separate = planar == PLANARCONFIG_SEPARATE && l.spp > 1;
  l.tiled = TIFFIsTiled(tif) != 0;

  // Passing false holds back the reservation until the block checks below have passed. The size
  // limits already apply, which bounds the arithmetic that follows.
  DecodeStatus sized = CheckPictureSize(l.width, l.height, limits, false);
  if (!sized.ok) return sized;
  // Set before the later checks, so that ReadPages can name the size when one of them fails.
  out.width = static_cast<int>(l.width);
  out.height = static_cast<int>(l.height);

  if (l.palette) {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b)) return Fail(src, "missing palette");
    // Colour map entries have 16 bits; the shift keeps the high byte, so 65535 becomes 255.
    for (int i = 0; i < (1 << l.bits); ++i) l.lut[i] = Luma(r[i] >> 8, g[i] >> 8, b[i] >> 8);
  }

  // The stored blocks must lie inside the file and be able to hold the
  // pixels they declare, before any buffer is sized from the header.
  const std::uint32_t blocks = l.tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
  // These arrays belong to the TIFF handle and must not be freed here.
  std::uint64_t* offsets = nullptr;
  std::uint64_t* counts = nullptr;
  if (blocks == 0 ||
      !TIFFGetField(tif, l.tiled ? TIFFTAG_TILEOFFSETS : TIFFTAG_STRIPOFFSETS, &offsets) ||
      !TIFFGetField(tif, l.tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts) ||
      !offsets || !counts)
    return Fail(src, "missing strip or tile locations");
  std::uint64_t stored = 0, largest = 0;
  for (std::uint32_t i = 0; i < blocks; ++i) {
    // Comparing the count with the space after the offset avoids a sum that could wrap. In a
    // 1000-byte file, offset 900 with count 200 fails, as only 100 bytes follow.
    if (offsets[i] > src.size || counts[i] > src.size - offsets[i])
      return Fail(src, std::string(l.tiled ? "tile " : "strip ") + std::to_string(i) +
                           " runs past the end of the file");
    stored += counts[i];
    largest = std::max(largest, counts[i]);
  }
  const std::uint64_t rowBits =
      static_cast<std::uint64_t>(l.width) * l.bits * (l.separate ? 1u : l.spp);
  // Each row is padded to a whole byte, so 10 one-bit pixels take 2 bytes. Separate planes have
  // rows of one sample per pixel, counted once for each plane.
  const std::uint64_t needed = (rowBits + 7) / 8 * l.height * (l.separate ? l.spp : 1u);
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  // 1000x1000 gray at 8 bits needs 1000000 bytes; 10000 bytes of PackBits yield at most 640000 +
  // 4096, so that page is refused. The 4096 leaves room for tiny files.
  if (needed > stored * MaxExpansion(compression) + 4096)
    return Fail(src, "the strips hold " + std::to_string(stored) + " bytes, too few for " +
                         std::to_string(l.width) + "x" + std::to_string(l.height));
  l.largestStored = largest;
  l.expansion = MaxExpansion(compression);
  return CheckPictureSize(l.width, l.height, limits);  // now its memory is reserved
}

// Stripped, contiguous: one scanline at a time.
DecodeStatus ReadScanlines(TIFF* tif, const Source& src, const Layout& l, Picture& out) {
  const tmsize_t line = TIFFScanlineSize(tif);
  const std::uint64_t expected = (static_cast<std::uint64_t>(l.width) * l.spp * l.bits + 7) / 8;
  // RawSample finds samples by this computed layout, so a scanline of another size would be
  // misread or read past its buffer.
  if (line <= 0 || static_cast<std::uint64_t>(line) != expected)
    return Fail(src, "unexpected scanline size");
  std::vector<std::uint8_t> row(static_cast<std::size_t>(line));
  std::uint32_t raw[4] = {};
  for (std::uint32_t y = 0; y < l.height; ++y) {
    // Rows are requested in ascending order, which suits compressed strips, as they decode from
    // their start.
    if (TIFFReadScanline(tif, row.data(), y, 0) < 0)
      return Fail(src, "cannot read row " + std::to_string(y));
    std::uint8_t* dst = out.gray.data() + static_cast<std::size_t>(y) * l.width;
    for (std::uint32_t x = 0; x < l.width; ++x) {
      for (int k = 0; k < l.spp; ++k) raw[k] = RawSample(row.data(), x, l.spp, k, l.bits);
      dst[x] = PixelGray(l, raw);
    }
  }
  return DecodeStatus::Ok();
}

// Tiles, or strips of separate planes: block by block. Separate planes are
// gathered as raw samples of up to 16 bits first, then combined.
DecodeStatus ReadBlocks(TIFF* tif, const Source& src, const Layout& l, Picture& out) {
  // Strips span the full page width, so the x0 loop below runs once for each of them.
  std::uint32_t bw = l.width, bh = 0;
  if (l.tiled) {
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &bw);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &bh);
  } else {
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &bh);
    // An absent rows-per-strip tag defaults to a huge value meaning one strip for the page, hence
    // the clamp to the height.
    bh = std::min(bh, l.height);
  }
  // A zero step would keep the loops below from advancing; a missing tile length also ends here,
  // since bh starts at 0.
  if (bw == 0 || bh == 0) return Fail(src, "invalid tile or strip size");
  const tmsize_t blockSize = l.tiled ? TIFFTileSize(tif) : TIFFStripSize(tif);
  const int perBlock = l.separate ? 1 : l.spp;
  // Row stride inside a block, taken from the block's width and not the page's, so it includes a
  // tile's padding on the right.
  const std::uint64_t rowBytes = (static_cast<std::uint64_t>(bw) * perBlock * l.bits + 7) / 8;
  // Ensures that each of the bh rows lies inside the buffer.
  if (blockSize <= 0 || static_cast<std::uint64_t>(blockSize) < rowBytes * bh)
    return Fail(src, "unexpected tile or strip size");
  // Tile dimensions are not bounded by the picture's: the buffer is sized
  // only once the stored blocks are known to fill it.
  if (static_cast<std::uint64_t>(blockSize) > l.largestStored * l.expansion + 4096)
    return Fail(src, std::string(l.tiled ? "tiles" : "strips") + " of " +
                         std::to_string(blockSize) + " bytes cannot come from blocks of " +
                         std::to_string(l.largestStored) + " bytes");
  std::vector<std::uint8_t> block(static_cast<std::size_t>(blockSize));
  const int planes = l.separate ? l.spp : 1;
  std::vector<std::uint16_t> samples;  // separate planes: every sample of the page
  // A pixel's gray needs all its samples at once, but they arrive one plane at a time, so the
  // whole page is held until the last plane is read.
  if (l.separate)
    samples.resize(static_cast<std::size_t>(l.width) * l.height * static_cast<std::size_t>(l.spp));
  std::uint32_t raw[4] = {};
  for (int plane = 0; plane < planes; ++plane) {
    for (std::uint32_t y0 = 0; y0 < l.height; y0 += bh) {
      for (std::uint32_t x0 = 0; x0 < l.width; x0 += bw) {
        const auto sample = static_cast<std::uint16_t>(plane);
        // The index counts through the planes: with 10 strips in each, the first strip of plane 1
        // has index 10.
        const std::uint32_t index =
            l.tiled ? TIFFComputeTile(tif, x0, y0, 0, sample) : TIFFComputeStrip(tif, y0, sample);
        const tmsize_t got = l.tiled ? TIFFReadEncodedTile(tif, index, block.data(), blockSize)
                                     : TIFFReadEncodedStrip(tif, index, block.data(), blockSize);
        if (got < 0) return Fail(src, "cannot read block " + std::to_string(index));
        const std::uint32_t rows = std::min(bh, l.height - y0);
        // Clips blocks that overhang the page: at width 100 with 64-wide tiles, the second tile
        // gives 36 columns and its other 28 are padding.
        const std::uint32_t cols = std::min(bw, l.width - x0);
        for (std::uint32_t r = 0; r < rows; ++r) {
          const std::uint8_t* src8 = block.data() + r * rowBytes;
          const std::size_t y = y0 + r;
          for (std::uint32_t c = 0; c < cols; ++c) {
            const std::size_t at = y * l.width + x0 + c;
            if (l.separate) {
              // Stored pixel by pixel, so the final pass finds the samples of pixel i at i * spp.
              samples[at * l.spp + static_cast<std::size_t>(plane)] =
                  static_cast<std::uint16_t>(RawSample(src8, c, 1, 0, l.bits));
            } else {
              for (int k = 0; k < l.spp; ++k) raw[k] = RawSample(src8, c, l.spp, k, l.bits);
              out.gray[at] = PixelGray(l, raw);
            }
          }
        }
      }
    }
  }
  if (l.separate) {
    const std::size_t n = out.gray.size();
    for (std::size_t i = 0; i < n; ++i) {
      for (int k = 0; k < l.spp; ++k) raw[k] = samples[i * l.spp + static_cast<std::size_t>(k)];
      out.gray[i] = PixelGray(l, raw);
    }
  }
  return DecodeStatus::Ok();
}

// The picture is allocated only after ReadLayout has accepted the header and reserved its memory.
// If it refuses, out may carry the header's size but has no pixels.
DecodeStatus ReadPage(TIFF* tif, const Source& src, const ReadLimits& limits, Picture& out) {
  Layout l;
  const DecodeStatus layout = ReadLayout(tif, src, limits, l, out);
  if (!layout.ok) return layout;
  out = MakePicture(static_cast<int>(l.width), static_cast<int>(l.height), 0);
  return l.tiled || l.separate ? ReadBlocks(tif, src, l, out) : ReadScanlines(tif, src, l, out);
}

// Pages are read until the first failure; `maxPages` limits them.
DecodeStatus ReadPages(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       std::size_t maxPages, const ImageSink& sink) {
  // Declared before the TIFF handle, so it is destroyed after it; closing may still call back into
  // it.
  Source src{bytes, size, 0, {}};
  TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
  if (!opts) throw std::bad_alloc();
  TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, &src);
  TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, &src);
  // Caps any single allocation by libtiff at 256 MiB.
  TIFFOpenOptionsSetMaxSingleMemAlloc(opts, 256 << 20);
  // The "m" in the mode turns off memory mapping, in line with MapProc.
  std::unique_ptr<TIFF, TiffCloser> tif(TIFFClientOpenExt("input", "rm", &src, ReadProc, WriteProc,
                                                          SeekProc, CloseProc, SizeProc, MapProc,
                                                          UnmapProc, opts));
  TIFFOpenOptionsFree(opts);
  if (!tif) return Fail(src, "cannot open");
  for (std::size_t page = 1;; ++page) {
    // A fresh picture for each page, so the sink is free to move it away, as DecodeTiff does.
    Picture picture;
    DecodeStatus read = ReadPage(tif.get(), src, limits, picture);
    if (!read.ok) {
      // First-page reasons stay bare; later ones are prefixed, as in "page 2: ...". Fail makes a
      // new status without a size, so the size is copied in afterwards.
      if (page > 1) read = DecodeStatus::Fail("page " + std::to_string(page) + ": " + read.error);
      read.width = picture.width;
      read.height = picture.height;
      return read;
    }
    sink(page == 1 ? std::string() : "[" + std::to_string(page) + "]", picture);
    // Pages count from 1, so a maxPages of 0 never matches and the loop runs to the last
    // directory.
    if (page == maxPages || TIFFLastDirectory(tif.get())) break;
    // A page that follows and cannot be read is a failure, not the end.
    if (!TIFFReadDirectory(tif.get())) {
      DecodeStatus next = Fail(src, "cannot read the directory");
      next.error = "page " + std::to_string(page + 1) + ": " + next.error;
      return next;
    }
  }
  return DecodeStatus::Ok();
}

}  // namespace

bool TiffSupported() {
  return true;
}

DecodeStatus DecodeTiff(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                        Picture& out) {
  // out is assigned only when the page decoded; after a failure the header's size is in the
  // returned status.
  return ReadPages(bytes, size, limits, 1,
                   [&](const std::string&, Picture& p) { out = std::move(p); });
}

DecodeStatus DecodeTiffPages(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                             const ImageSink& sink) {
  // 0 means no page limit. Pages before a failing one have already reached the sink.
  return ReadPages(bytes, size, limits, 0, sink);
}

#endif

}  // namespace zorv_tool
