/*
 * Draws synthetic prints from fixed seeds and encodes them into named in-memory files. The formats
 * that need no optional codec come first, then those whose build macro is defined, and last a
 * transaction whose coded records come from the same encoders. The TIFF and JPEG 2000 encoders
 * write through one scratch path in the caller's folder, so they have to run one after another,
 * and concurrent calls need different folders. A JPEG 2000 failure is thrown as std::runtime_error
 * once the codec's objects are released.
 */
#include "reliability/io_fixture_files.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "synth/synth.h"
#include "tool/an2_fixtures.h"
#include "tool/wsq_fixtures.h"

#ifdef ZORV_IO_TEST_JPEG
// clang-format off
#include <jpeglib.h>
// clang-format on
#endif
#ifdef ZORV_IO_TEST_OPENJPEG
#include <openjpeg.h>
#endif

namespace zorv_io_test {
namespace {

using zorv_tool::Picture;
using zorv_tool_test::Bytes;

Picture Print(int width, int height, int seed) {
  zorv_tool::SynthParams p;
  p.width = width;
  p.height = height;
  p.period = 8;
  p.seed = static_cast<std::uint64_t>(seed);
  return zorv_tool::Synthesize(p);
}

#ifdef ZORV_IO_TEST_JPEG
// Gray baseline, or colour (the print tinted, 4:2:0) progressive: the
// progressive decoder holds every coefficient of the file.
Bytes EncodeJpeg(const Picture& p, bool colourProgressive) {
  // The error manager must be in place before jpeg_create_compress, which may already report
  // through it. The standard one ends the process on a fatal error, so no return code is checked
  // below.
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer, libjpeg allocates and grows the output itself; `out` and `size`
  // are final only after jpeg_finish_compress, and the buffer is the caller's to free.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(p.width);
  c.image_height = static_cast<JDIMENSION>(p.height);
  c.input_components = colourProgressive ? 3 : 1;
  c.in_color_space = colourProgressive ? JCS_RGB : JCS_GRAYSCALE;
  // Reads in_color_space, so that is set first, and resets the other parameters, so quality and
  // progression follow. For RGB input it chooses YCbCr with 2x2 chroma subsampling.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  if (colourProgressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  std::vector<JSAMPLE> row(static_cast<std::size_t>(p.width * c.input_components));
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const int v = p.at(x, y);
      if (colourProgressive) {
        // The tint keeps each channel within 0 to 255: v = 200 gives 200, 175 and 228, and v = 0
        // gives 0, 0 and 128.
        row[static_cast<std::size_t>(3 * x)] = static_cast<JSAMPLE>(v);
        row[static_cast<std::size_t>(3 * x + 1)] = static_cast<JSAMPLE>(v * 7 / 8);
        row[static_cast<std::size_t>(3 * x + 2)] = static_cast<JSAMPLE>(255 - (255 - v) / 2);
      } else {
        row[static_cast<std::size_t>(x)] = static_cast<JSAMPLE>(v);
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  Bytes bytes(out, out + size);
  std::free(out);
  return bytes;
}
#endif

#ifdef ZORV_IO_TEST_OPENJPEG
// Gray, lossless, as a JP2 file or a bare codestream.
Bytes EncodeJpeg2000(const Picture& p, bool jp2, const std::string& scratchPath) {
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  // One layer at rate 0 discards nothing, and the default reversible wavelet stays selected, which
  // together make the file lossless.
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;
  params.cp_disto_alloc = 1;
  // Counts resolutions up to 6 while the shorter side still has a pixel after halving: a side of
  // 80 reaches 6, a side of 6 stops at 3 because 6 >> 3 is 0.
  int levels = 1;
  while (levels < 6 && (std::min(p.width, p.height) >> levels) >= 1) ++levels;
  params.numresolution = levels;
  opj_image_cmptparm_t component{};
  component.dx = component.dy = 1;
  component.w = static_cast<OPJ_UINT32>(p.width);
  component.h = static_cast<OPJ_UINT32>(p.height);
  component.prec = 8;
  component.sgnd = 0;
  opj_image_t* image = opj_image_create(1, &component, OPJ_CLRSPC_GRAY);
  if (!image) throw std::runtime_error("opj_image_create failed");
  image->x0 = image->y0 = 0;
  // opj_image_create sizes the component only; the image's own extent has to be filled in before
  // the encoder is set up.
  image->x1 = component.w;
  image->y1 = component.h;
  std::copy(p.gray.begin(), p.gray.end(), image->comps[0].data);
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_stream_t* stream = opj_stream_create_default_file_stream(scratchPath.c_str(), OPJ_FALSE);
  // The chain stops at the first failure, null handles included, so the cleanup below runs on
  // either outcome before the throw. Destroying the stream also closes the file, which must happen
  // before it is read back.
  const bool ok = codec && stream && opj_setup_encoder(codec, &params, image) &&
                  opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  if (stream) opj_stream_destroy(stream);
  if (codec) opj_destroy_codec(codec);
  opj_image_destroy(image);
  if (!ok) throw std::runtime_error("JPEG 2000 encoding failed");
  Bytes bytes = zorv_tool_test::ReadFile(scratchPath);
  std::remove(scratchPath.c_str());
  return bytes;
}
#endif

}  // namespace

std::vector<NamedFile> IoFixtureFiles(int width, int height, const std::string& scratchDir,
                                      [[maybe_unused]] bool jpeg2000) {
  using namespace zorv_tool_test;
  const Picture print = Print(width, height, 11);
  const std::string scratch = scratchDir + "/io-fixture.scratch";
  std::vector<NamedFile> files = {
      {"print.pgm", EncodePgm(print, false)},
      {"print.bmp", EncodeBmp(print, BmpKind::kPalette8, false)},
      {"print-rle8.bmp", EncodeBmp(print, BmpKind::kRle8, false)},
      {"print.png", EncodePng(print, PngKind::kGray)},
      {"print-interlaced.png", EncodePng(print, PngKind::kGrayInterlaced)},
      {"print.wsq", EncodeWsq(print, {})},
  };
#ifdef ZORV_TOOL_HAVE_TIFF
  files.push_back({"print.tif", EncodeTiff(print, TiffKind::kGray, scratch)});
  // Pages differ in seed and size, so a mixed-up page shows: 96 x 80 is followed by 49 x 27 and 33
  // x 41.
  files.push_back({"pages.tif", EncodeTiffPages({print, Print(width / 2 + 1, height / 3 + 1, 12),
                                                 Print(width / 3 + 1, height / 2 + 1, 13)},
                                                scratch)});
  std::remove(scratch.c_str());
#endif
#ifdef ZORV_IO_TEST_JPEG
  files.push_back({"print.jpg", EncodeJpeg(print, false)});
  files.push_back({"colour-progressive.jpg", EncodeJpeg(print, true)});
#endif
#ifdef ZORV_IO_TEST_OPENJPEG
  if (jpeg2000) {
    files.push_back({"print.jp2", EncodeJpeg2000(print, true, scratch)});
    files.push_back({"print.j2k", EncodeJpeg2000(print, false, scratch)});
  }
#endif

  // A transaction: a text record, then raw and WSQ finger images, a record
  // repeating an IDC, each codec's record where it is built, and a broken
  // record (an error picture among good ones).
  const int rw = std::max(width / 2, 8), rh = std::max(height / 2, 8);
  // The sizes differ from record to record: 96 x 80 gives 48 x 40, 45 x 45 and 52 x 38. The floor
  // of 8 above keeps the subtractions positive.
  const Picture raw4 = Print(rw, rh, 21), raw14 = Print(rw - 3, rh + 5, 22),
                coded = Print(rw + 4, rh - 2, 23);
  TransactionBuilder transaction;
  transaction.Tagged(2, 0, {{2, "00"}, {3, "fixture"}})
      .Type4(1, 2, raw4.width, raw4.height, 0, raw4.gray)
      .Type14(2, 7, coded.width, coded.height, "WSQ20", EncodeWsq(coded, {}))
      .Type14(1, 12, raw14.width, raw14.height, "NONE", raw14.gray);
#ifdef ZORV_IO_TEST_JPEG
  transaction.Type14(3, 4, coded.width, coded.height, "JPEGB", EncodeJpeg(coded, false));
#endif
#ifdef ZORV_IO_TEST_OPENJPEG
  if (jpeg2000)
    transaction.Type14(4, 5, coded.width, coded.height, "JP2L",
                       EncodeJpeg2000(coded, true, scratch));
#endif
  transaction.Type14(6, 3, 40, 30, "PNG", Bytes{0x89, 'P', 'N', 'G', 1, 2, 3});
  files.push_back({"prints.an2", transaction.Build()});
  return files;
}

}  // namespace zorv_io_test
