// PNG output through libpng. As in the reader, the frame that libpng may
// longjmp into holds no C++ object with a destructor.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "pictures/canvas.h"
#include "pictures/gray_writers.h"
#include "platform/system.h"

namespace zorv_tool {
namespace {

struct WriteJob {
  std::FILE* file;
  int width;
  int height;
  int channels;
  const std::uint8_t* pixels;  // rows top first, width * channels bytes each
  char error[200];
};

void OnError(png_structp png, png_const_charp message) {
  auto* job = static_cast<WriteJob*>(png_get_error_ptr(png));
  std::snprintf(job->error, sizeof job->error, "%s", message);
  png_longjmp(png, 1);
}
void OnWarning(png_structp, png_const_charp) {}

int Encode(WriteJob* job, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return 1;
  png_init_io(png, job->file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(job->width),
               static_cast<png_uint_32>(job->height), 8,
               job->channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t rowBytes =
      static_cast<std::size_t>(job->width) * static_cast<std::size_t>(job->channels);
  for (int y = 0; y < job->height; ++y)
    png_write_row(png, job->pixels + static_cast<std::size_t>(y) * rowBytes);
  png_write_end(png, nullptr);
  return 0;
}

bool WritePixels(const std::string& path, int width, int height, int channels,
                 const std::uint8_t* pixels, std::string& error) {
  WriteJob job{nullptr, width, height, channels, pixels, {0}};
  job.file = OpenFile(path, "wb");
  if (!job.file) {
    error = std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  int failed = 1;
  if (info)
    failed = Encode(&job, png, info);
  else
    std::snprintf(job.error, sizeof job.error, "out of memory");
  png_destroy_write_struct(&png, &info);
  const bool closed = std::fclose(job.file) == 0;
  if (failed) {
    error = std::string("PNG: ") + job.error;
    return false;
  }
  if (!closed) {
    error = "write error";
    return false;
  }
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const Canvas& canvas, std::string& error) {
  return WritePixels(path, canvas.width(), canvas.height(), 3, canvas.rgb().data(), error);
}

bool WriteGrayPng(const std::string& path, const Picture& picture, std::string& error) {
  return WritePixels(path, picture.width, picture.height, 1, picture.gray.data(), error);
}

}  // namespace zorv_tool
