// PNG through libpng, from memory. libpng reports errors by longjmp, so the
// decode runs in a function that holds no C++ object with a destructor; the
// pixel storage lives in the caller's frame.
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "readers/readers.h"

namespace zorv_tool {
namespace {

struct PngJob {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t pos;
  std::int64_t maxPixels;
  char error[200];
  // Filled by the decode; sized once the header is known.
  std::vector<std::uint8_t>* pixels;
  std::vector<png_bytep>* rows;
  png_uint_32 width;
  png_uint_32 height;
  int channels;
};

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

// Kept out of Decode so that no std::string lives in the frame that libpng
// may longjmp into.
bool SizeAllowed(PngJob* job, png_uint_32 width, png_uint_32 height) {
  const DecodeStatus sized = CheckPictureSize(width, height, ReadLimits{job->maxPixels});
  if (!sized.ok) std::snprintf(job->error, sizeof job->error, "%s", sized.error.c_str());
  return sized.ok;
}

// Returns 0 on success; on failure job->error holds the reason. Allocation
// failures inside (std::bad_alloc) are turned into an error before libpng
// frames could be unwound by an exception.
int Decode(PngJob* job, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_set_read_fn(png, job, ReadBytes);
  const png_uint_32 side =
      static_cast<png_uint_32>(std::min<std::int64_t>(job->maxPixels, 0x7ffffffc));
  png_set_user_limits(png, side, side);
  png_set_chunk_cache_max(png, 1000);
  png_set_chunk_malloc_max(png, 16u << 20);
  png_read_info(png, info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (depth == 16) {
    std::snprintf(job->error, sizeof job->error,
                  "16-bit samples are not supported; convert to 8 bits");
    return 1;
  }
  if (!SizeAllowed(job, width, height)) return 1;
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colour & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const int channels = png_get_channels(png, info);
  const png_size_t rowBytes = png_get_rowbytes(png, info);
  if ((channels != 1 && channels != 3) ||
      rowBytes != static_cast<png_size_t>(width) * static_cast<png_size_t>(channels)) {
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
  try {
    job->pixels->resize(rowBytes * height);
    job->rows->resize(height);
  } catch (...) {
    std::snprintf(job->error, sizeof job->error, "out of memory");
    return 1;
  }
  for (png_uint_32 y = 0; y < height; ++y) (*job->rows)[y] = job->pixels->data() + y * rowBytes;
  png_read_image(png, job->rows->data());
  png_read_end(png, nullptr);
  job->width = width;
  job->height = height;
  job->channels = channels;
  return 0;
}

}  // namespace

DecodeStatus DecodePng(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       Picture& out) {
  if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return DecodeStatus::Fail("not a PNG file");
  std::vector<std::uint8_t> pixels;
  std::vector<png_bytep> rows;
  PngJob job{bytes, size, 0, limits.maxPixels, {0}, &pixels, &rows, 0, 0, 0};

  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
  if (!png) return DecodeStatus::Fail("out of memory");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return DecodeStatus::Fail("out of memory");
  }
  const int failed = Decode(&job, png, info);
  png_destroy_read_struct(&png, &info, nullptr);
  if (failed) return DecodeStatus::Fail(std::string("PNG: ") + job.error);

  out = MakePicture(static_cast<int>(job.width), static_cast<int>(job.height), 0);
  const std::size_t n = out.gray.size();
  if (job.channels == 1) {
    std::copy(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(n), out.gray.begin());
  } else {
    for (std::size_t i = 0; i < n; ++i)
      out.gray[i] = Luma(pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]);
  }
  return DecodeStatus::Ok();
}

}  // namespace zorv_tool
