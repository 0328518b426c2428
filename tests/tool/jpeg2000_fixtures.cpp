/*
 * Encodes an all-white gray picture into memory as a JPEG 2000 codestream. OpenJPEG hands its
 * output to small callbacks that grow a byte vector at its end, and that vector is the result.
 * When OpenJPEG is not compiled in, the same function returns an empty vector, which is also what
 * a failed encode gives.
 */
#include "tool/jpeg2000_fixtures.h"

#include <algorithm>
#include <cstring>

#if defined(ZORV_TOOL_HAVE_OPENJPEG)
#include <openjpeg.h>
#endif

namespace zorv_tool_test {

#if !defined(ZORV_TOOL_HAVE_OPENJPEG)

std::vector<std::uint8_t> WhiteJpeg2000(int, int) {
  return {};
}

#else

namespace {

// Returning n tells the encoder that the whole chunk was taken.
OPJ_SIZE_T Append(void* data, OPJ_SIZE_T n, void* user) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(user);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + n);
  return n;
}
// Fills the skipped span with zeros, so the vector's size stays equal to the stream position.
OPJ_OFF_T Skip(OPJ_OFF_T n, void* user) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(user);
  out->resize(out->size() + static_cast<std::size_t>(n));
  return n;
}
// Bytes are only added at the end, so going back to an earlier position is refused.
OPJ_BOOL Seek(OPJ_OFF_T, void*) {
  return OPJ_FALSE;
}

}  // namespace

std::vector<std::uint8_t> WhiteJpeg2000(int width, int height) {
  opj_cparameters_t parameters;
  opj_set_default_encoder_parameters(&parameters);
  parameters.tcp_numlayers = 1;
  parameters.tcp_rates[0] = 0;  // lossless
  // Turns on allocation by rate, the mode in which tcp_rates is used.
  parameters.cp_disto_alloc = 1;
  opj_image_cmptparm_t component;
  std::memset(&component, 0, sizeof component);
  component.dx = component.dy = 1;
  component.w = static_cast<OPJ_UINT32>(width);
  component.h = static_cast<OPJ_UINT32>(height);
  component.prec = 8;
  opj_image_t* image = opj_image_create(1, &component, OPJ_CLRSPC_GRAY);
  if (!image) return {};
  // The picture's extent is set apart from the component's size; with dx and dy at 1 the two are
  // equal.
  image->x1 = component.w;
  image->y1 = component.h;
  std::fill(
      image->comps[0].data,
      image->comps[0].data + static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
      255);
  std::vector<std::uint8_t> out;
  opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  opj_stream_set_user_data(stream, &out, nullptr);
  opj_stream_set_write_function(stream, Append);
  opj_stream_set_skip_function(stream, Skip);
  opj_stream_set_seek_function(stream, Seek);
  // The && chain keeps the order the encoder needs, and stops at the first step that fails.
  const bool ok = codec && stream && opj_setup_encoder(codec, &parameters, image) &&
                  opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                  opj_end_compress(codec, stream);
  if (stream) opj_stream_destroy(stream);
  if (codec) opj_destroy_codec(codec);
  opj_image_destroy(image);
  // Drops a partly written codestream, so that callers see either a complete one or nothing.
  if (!ok) out.clear();
  return out;
}

#endif

}  // namespace zorv_tool_test
