// JPEG through libjpeg(-turbo), from memory: 8-bit gray as is, colour decoded
// to RGB and converted by the tool's luma. libjpeg reports errors by calling
// error_exit, which here longjmps back; the decode runs in a function that
// holds no C++ object with a destructor, and the pixel storage lives in the
// caller's frame.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "formats/readers.h"

#if defined(ZORV_TOOL_HAVE_JPEG)
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>
#endif

namespace zorv_tool {

#if !defined(ZORV_TOOL_HAVE_JPEG)

bool JpegSupported() {
  return false;
}

DecodeStatus DecodeJpeg(const std::uint8_t*, std::size_t, const ReadLimits&, Picture&) {
  return DecodeStatus::Fail("this zorv was built without JPEG support (libjpeg)");
}

#else

namespace {

// A progressive file may hold any number of scans, each a pass over the
// whole picture; real encoders write about ten.
constexpr int kMaxScans = 256;

struct JpegJob {
  jpeg_error_mgr errors;  // first, so that the error manager finds the job
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  const std::uint8_t* bytes;
  std::size_t size;
  const ReadLimits* limits;
  char error[JMSG_LENGTH_MAX + 40];
  std::vector<std::uint8_t>* pixels;
  JDIMENSION width;
  JDIMENSION height;
  int channels;
  bool noMemory;  // thrown as std::bad_alloc once libjpeg is done
};

JpegJob* JobOf(j_common_ptr cinfo) {
  return reinterpret_cast<JpegJob*>(cinfo->err);
}

[[noreturn]] void OnError(j_common_ptr cinfo) {
  JpegJob* job = JobOf(cinfo);
  char message[JMSG_LENGTH_MAX];
  cinfo->err->format_message(cinfo, message);
  std::snprintf(job->error, sizeof job->error, "%s", message);
  if (cinfo->err->msg_code == JERR_OUT_OF_MEMORY) job->noMemory = true;
  std::longjmp(job->jump, 1);
}

// Corrupt or truncated data is only a warning to libjpeg, which then fills
// the rest of the picture with gray; such a picture is not measured.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level < 0) OnError(cinfo);
}

void OnProgress(j_common_ptr cinfo) {
  if (cinfo->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > kMaxScans) {
    JpegJob* job = JobOf(cinfo);
    std::snprintf(job->error, sizeof job->error, "more than %d scans", kMaxScans);
    std::longjmp(job->jump, 1);
  }
}

bool Refuse(JpegJob* job, const DecodeStatus& status) {
  if (!status.ok) std::snprintf(job->error, sizeof job->error, "%s", status.error.c_str());
  return !status.ok;
}

// Kept out of Decode so that no std::string lives in the frame that libjpeg
// may longjmp into.
bool SizeRefused(JpegJob* job, JDIMENSION width, JDIMENSION height) {
  return Refuse(job, CheckPictureSize(width, height, *job->limits, false)) ||
         Refuse(job, CheckCompressedSize(width, height, job->size)) ||
         Refuse(job, CheckPictureSize(width, height, *job->limits));  // reserves its memory
}

// Returns 0 on success; on failure job->error holds the reason.
int Decode(JpegJob* job, jpeg_decompress_struct* cinfo) {
  if (setjmp(job->jump)) return 1;
  jpeg_mem_src(cinfo, job->bytes, static_cast<unsigned long>(job->size));
  jpeg_read_header(cinfo, TRUE);
  switch (cinfo->num_components) {
    case 1:
      cinfo->out_color_space = JCS_GRAYSCALE;
      break;
    case 3:
      cinfo->out_color_space = JCS_RGB;
      break;
    default:
      std::snprintf(job->error, sizeof job->error, "%d colour components (CMYK?) not supported",
                    cinfo->num_components);
      return 1;
  }
  // Refused before jpeg_start_decompress allocates anything of picture size.
  if (SizeRefused(job, cinfo->image_width, cinfo->image_height)) return 1;
  jpeg_start_decompress(cinfo);
  const int channels = cinfo->output_components;
  const std::size_t rowBytes = static_cast<std::size_t>(cinfo->output_width) * channels;
  if ((channels != 1 && channels != 3) || cinfo->output_width != cinfo->image_width ||
      cinfo->output_height != cinfo->image_height) {
    std::snprintf(job->error, sizeof job->error, "unsupported JPEG pixel layout");
    return 1;
  }
  try {
    job->pixels->resize(rowBytes * cinfo->output_height);
  } catch (...) {
    job->noMemory = true;
    return 1;
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    JSAMPROW row = job->pixels->data() + rowBytes * cinfo->output_scanline;
    jpeg_read_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_decompress(cinfo);
  job->width = cinfo->output_width;
  job->height = cinfo->output_height;
  job->channels = channels;
  return 0;
}

}  // namespace

bool JpegSupported() {
  return true;
}

DecodeStatus DecodeJpeg(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                        Picture& out) {
  if (size < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8 || bytes[2] != 0xFF)
    return DecodeStatus::Fail("not a JPEG file");
  std::vector<std::uint8_t> pixels;
  JpegJob job{};
  job.bytes = bytes;
  job.size = size;
  job.limits = &limits;
  job.pixels = &pixels;

  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&job.errors);
  job.errors.error_exit = OnError;
  job.errors.emit_message = OnMessage;
  job.progress.progress_monitor = OnProgress;
  if (setjmp(job.jump)) {  // jpeg_create_decompress fails only without memory
    jpeg_destroy_decompress(&cinfo);
    throw std::bad_alloc();
  }
  jpeg_create_decompress(&cinfo);
  cinfo.progress = &job.progress;
  const int failed = Decode(&job, &cinfo);
  jpeg_destroy_decompress(&cinfo);
  // Out of memory is the caller's failure, not a fault of the file.
  if (failed && job.noMemory) throw std::bad_alloc();
  if (failed) return DecodeStatus::Fail(std::string("JPEG: ") + job.error);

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

#endif

}  // namespace zorv_tool
