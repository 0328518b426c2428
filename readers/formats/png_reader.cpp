// PNG through libpng, from memory. libpng reports errors by longjmp, so the
// decode runs in a function that holds no C++ object with a destructor; the
// pixel storage lives in the caller's frame.
//
// Every colour type and depth is read: samples of 16 bits are scaled to 8 by
// ScaleSample, colour goes through Luma, and alpha (an alpha channel, or tRNS)
// is composited over white after the luma. Palette indices are checked
// against the palette, as the BMP reader does.
#include <png.h>

#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "formats/readers.h"

namespace zorv_tool {
namespace {

struct PngJob {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t pos;
  const ReadLimits* limits;
  char error[200];
  Picture* out;
  std::vector<std::uint8_t>* rows;  // one row, or the whole image when interlaced
  bool noMemory;                    // thrown as std::bad_alloc once libpng is done
};

// libpng's and zlib's memory, so that running out of it is told apart from
// a fault of the file (libpng's own texts for it vary).
png_voidp PngMalloc(png_structp png, png_alloc_size_t n) {
  void* p = std::malloc(n);
  if (!p) static_cast<PngJob*>(png_get_mem_ptr(png))->noMemory = true;
  return p;
}
void PngFree(png_structp, png_voidp p) {
  std::free(p);
}

void OnError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  std::snprintf(job->error, sizeof job->error, "%s", message);
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void ReadBytes(png_structp png, png_bytep out, png_size_t count) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (count > job->size - job->pos) png_error(png, "truncated PNG data");
  std::memcpy(out, job->bytes + job->pos, count);
  job->pos += count;
}

std::uint32_t Be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// libpng allocates a chunk's declared length before reading it, so every
// length is checked against what the file holds first.
DecodeStatus CheckChunkLengths(const std::uint8_t* bytes, std::size_t size) {
  for (std::size_t pos = 8; size - pos >= 8;) {
    const std::uint32_t length = Be32(bytes + pos);
    char type[5] = {0};
    for (int i = 0; i < 4; ++i) {
      const auto c = static_cast<unsigned char>(bytes[pos + 4 + static_cast<std::size_t>(i)]);
      type[i] = std::isalpha(c) ? static_cast<char>(c) : '?';
    }
    const std::size_t left = size - pos - 8;
    if (length > 0x7fffffffu || static_cast<std::size_t>(length) + 4 > left)
      return DecodeStatus::Fail("PNG: chunk " + std::string(type) + " declares " +
                                std::to_string(length) + " bytes, more than the " +
                                std::to_string(left) + " left in the file");
    if (std::memcmp(type, "IEND", 4) == 0) break;
    pos += 12 + static_cast<std::size_t>(length);
  }
  return DecodeStatus::Ok();
}

// Kept out of Decode so that no std::string lives in the frame that libpng
// may longjmp into.
bool SizeAllowed(PngJob* job, png_uint_32 width, png_uint_32 height) {
  const DecodeStatus sized = CheckPictureSize(width, height, *job->limits);
  if (!sized.ok) std::snprintf(job->error, sizeof job->error, "%s", sized.error.c_str());
  return sized.ok;
}

bool Allocate(PngJob* job, png_uint_32 width, png_uint_32 height, std::size_t rowBytes,
              std::size_t bufferRows) {
  try {
    job->rows->resize(rowBytes * bufferRows);
    *job->out = MakePicture(static_cast<int>(width), static_cast<int>(height), 0);
  } catch (...) {
    job->noMemory = true;
    return false;
  }
  return true;
}

// Gray of one decoded row: `channels` samples of `wide` (16-bit big-endian)
// or 8-bit size per pixel, or palette indices through `lut`.
bool ConvertRow(PngJob* job, const std::uint8_t* row, std::uint8_t* gray, png_uint_32 width,
                int channels, bool wide, const std::uint8_t* lut, int paletteSize) {
  const auto sample = [&](png_uint_32 x, int c) -> std::uint8_t {
    const std::size_t at = static_cast<std::size_t>(x) * static_cast<std::size_t>(channels) +
                           static_cast<std::size_t>(c);
    if (!wide) return row[at];
    return ScaleSample((static_cast<std::uint32_t>(row[2 * at]) << 8) | row[2 * at + 1], 65535);
  };
  for (png_uint_32 x = 0; x < width; ++x) {
    if (lut) {
      if (row[x] >= paletteSize) {
        std::snprintf(job->error, sizeof job->error,
                      "pixel value %d outside the palette of %d colours", row[x], paletteSize);
        return false;
      }
      gray[x] = lut[row[x]];
      continue;
    }
    const bool colour = channels >= 3;
    const std::uint8_t g = colour ? Luma(sample(x, 0), sample(x, 1), sample(x, 2)) : sample(x, 0);
    const bool alpha = channels == 2 || channels == 4;
    gray[x] = alpha ? OverWhite(g, sample(x, channels - 1)) : g;
  }
  return true;
}

// Returns 0 on success; on failure job->error holds the reason. Allocation
// failures inside (std::bad_alloc) are turned into an error before libpng
// frames could be unwound by an exception.
int Decode(PngJob* job, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_set_read_fn(png, job, ReadBytes);
  const png_uint_32 side =
      static_cast<png_uint_32>(std::min<std::int64_t>(job->limits->maxPixels, 0x7ffffffc));
  png_set_user_limits(png, side, side);
  png_set_chunk_cache_max(png, 1000);
  png_set_chunk_malloc_max(png, 16u << 20);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (!SizeAllowed(job, width, height)) return 1;
  job->out->width = static_cast<int>(width);
  job->out->height = static_cast<int>(height);

  // Palette: indices one byte each, mapped here so that an index beyond the
  // palette is seen; tRNS gives each entry its alpha.
  std::uint8_t lut[256] = {};
  int paletteSize = 0;
  const bool palette = colour == PNG_COLOR_TYPE_PALETTE;
  if (palette) {
    png_colorp entries = nullptr;
    if (!png_get_PLTE(png, info, &entries, &paletteSize)) png_error(png, "missing palette");
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    if (!png_get_tRNS(png, info, &alphas, &alphaCount, nullptr)) alphaCount = 0;
    for (int i = 0; i < paletteSize && i < 256; ++i) {
      const std::uint8_t g = Luma(entries[i].red, entries[i].green, entries[i].blue);
      lut[i] = i < alphaCount ? OverWhite(g, alphas[i]) : g;
    }
    if (depth < 8) png_set_packing(png);
  } else {
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
  }
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const int channels = png_get_channels(png, info);
  const bool wide = png_get_bit_depth(png, info) == 16;
  const png_size_t rowBytes = png_get_rowbytes(png, info);
  const png_size_t expected =
      static_cast<png_size_t>(width) * static_cast<png_size_t>(channels) * (wide ? 2u : 1u);
  if (channels < 1 || channels > 4 || (palette && channels != 1) || rowBytes != expected) {
    std::snprintf(job->error, sizeof job->error, "unsupported PNG pixel layout");
    return 1;
  }
  // Deflate expands at most about 1032 times, so a short file cannot hold a
  // large picture: refuse it before allocating the picture.
  if ((rowBytes + 1) * static_cast<png_size_t>(height) > job->size * 1032 + 4096) {
    std::snprintf(job->error, sizeof job->error, "truncated: too little data for %lux%lu",
                  static_cast<unsigned long>(width), static_cast<unsigned long>(height));
    return 1;
  }
  // One row at a time; an interlaced image needs all its rows until the last
  // pass, and no row pointers either way.
  const std::size_t bufferRows = passes > 1 ? height : 1;
  if (!Allocate(job, width, height, rowBytes, bufferRows)) return 1;
  std::uint8_t* gray = job->out->gray.data();
  std::uint8_t* rows = job->rows->data();
  const std::uint8_t* map = palette ? lut : nullptr;
  if (passes > 1) {
    for (int pass = 0; pass < passes; ++pass)
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, rows + y * rowBytes, nullptr);
    for (png_uint_32 y = 0; y < height; ++y)
      if (!ConvertRow(job, rows + y * rowBytes, gray + static_cast<std::size_t>(y) * width, width,
                      channels, wide, map, paletteSize))
        return 1;
  } else {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, rows, nullptr);
      if (!ConvertRow(job, rows, gray + static_cast<std::size_t>(y) * width, width, channels, wide,
                      map, paletteSize))
        return 1;
    }
  }
  png_read_end(png, nullptr);
  return 0;
}

}  // namespace

DecodeStatus DecodePng(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       Picture& out) {
  if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return DecodeStatus::Fail("not a PNG file");
  const DecodeStatus lengths = CheckChunkLengths(bytes, size);
  if (!lengths.ok) return lengths;
  std::vector<std::uint8_t> rows;
  Picture picture;
  PngJob job{bytes, size, 0, &limits, {0}, &picture, &rows, false};

  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning, &job,
                                             PngMalloc, PngFree);
  if (!png) throw std::bad_alloc();
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw std::bad_alloc();
  }
  const int failed = Decode(&job, png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  // Out of memory is the caller's failure, not a fault of the file.
  if (failed && job.noMemory) throw std::bad_alloc();
  if (failed) {
    out.width = picture.width;
    out.height = picture.height;
    return DecodeStatus::Fail(std::string("PNG: ") + job.error);
  }
  out = std::move(picture);
  return DecodeStatus::Ok();
}

}  // namespace zorv_tool
