// JPEG 2000 through OpenJPEG, from memory: a JP2 file (boxes) or a bare
// codestream. The codestream's size marker is read here first, so that a
// header declaring a huge picture, thousands of tiles or many components is
// refused before OpenJPEG allocates its per-tile and per-component state.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "formats/readers.h"

#if defined(ZORV_TOOL_HAVE_OPENJPEG)
#include <openjpeg.h>
#endif

namespace zorv_tool {

#if !defined(ZORV_TOOL_HAVE_OPENJPEG)

// Both builds define the same two functions, so callers link either way. In this one the decoder
// refuses every input without looking at it.
bool Jpeg2000Supported() {
  return false;
}

DecodeStatus DecodeJpeg2000(const std::uint8_t*, std::size_t, const ReadLimits&, Picture&) {
  return DecodeStatus::Fail("this zorv was built without JPEG 2000 support (OpenJPEG)");
}

#else

namespace {

// Real files use one tile or tiles of 256 pixels and more; OpenJPEG keeps
// several kilobytes of state for every tile declared.
constexpr std::uint64_t kMaxTiles = 4096;
// Four is RGB plus alpha, the largest layout DecodeJpeg2000 can turn into gray. The limit is
// applied to the size marker and again to the header OpenJPEG reports.
constexpr int kMaxComponents = 4;

// Each byte is widened before its shift, because a byte of 0x80 or more shifted by 24 as a plain
// int would reach the sign bit. The caller makes sure that four bytes are there.
std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         p[3];
}
std::uint16_t Be16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// This is a whole box in itself: length 12, a type, four content bytes. FindCodestream can
// therefore start at offset 0 and step over it like any other box.
const std::uint8_t kJp2Signature[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', 0x0d, 0x0a, 0x87, 0x0a};

// Finds the contiguous codestream box of a JP2 file. Box lengths are checked
// against the file; 0 means "to the end of the file".
bool FindCodestream(const std::uint8_t* bytes, std::size_t size, std::size_t& start,
                    std::size_t& length) {
  std::size_t pos = 0;
  // pos never passes size, since each step is at most size - pos, so the unsigned subtraction
  // cannot wrap.
  while (size - pos >= 8) {
    std::uint64_t boxLength = Be32(bytes + pos);
    std::size_t header = 8;
    // A length of 1 means that the real length follows the type as 64 bits, which makes the header
    // 16 bytes long.
    if (boxLength == 1) {
      if (size - pos < 16) return false;
      boxLength = (std::uint64_t{Be32(bytes + pos + 8)} << 32) | Be32(bytes + pos + 12);
      header = 16;
    } else if (boxLength == 0) {
      boxLength = size - pos;
    }
    // The lower bound keeps the payload length from wrapping below zero and makes every step move
    // forward: a box declaring 5 bytes is refused. The upper bound keeps the box inside the file.
    if (boxLength < header || boxLength > size - pos) return false;
    if (std::memcmp(bytes + pos + 4, "jp2c", 4) == 0) {
      // The first codestream box wins. The range handed back leaves out the box header, and both
      // outputs stay untouched when the search fails.
      start = pos + header;
      length = static_cast<std::size_t>(boxLength) - header;
      return true;
    }
    pos += static_cast<std::size_t>(boxLength);
  }
  return false;
}

// SOC then SIZ: Lsiz Rsiz Xsiz Ysiz XOsiz YOsiz XTsiz YTsiz XTOsiz YTOsiz Csiz,
// then Ssiz XRsiz YRsiz per component.
DecodeStatus CheckSizeMarker(const std::uint8_t* cs, std::size_t size, const ReadLimits& limits,
                             std::size_t fileSize, std::uint64_t& tiles) {
  // The fixed fields end at byte 42 of the codestream, so this minimum covers every read up to the
  // component count. It also keeps size - 4 below from wrapping.
  if (size < 6 + 38 || cs[0] != 0xFF || cs[1] != 0x4F || cs[2] != 0xFF || cs[3] != 0x51)
    return DecodeStatus::Fail("JPEG 2000: no size marker at the start of the codestream");
  const std::uint8_t* siz = cs + 4;
  const std::uint16_t lsiz = Be16(siz);
  const std::uint32_t x1 = Be32(siz + 4), y1 = Be32(siz + 8), x0 = Be32(siz + 12),
                      y0 = Be32(siz + 16), tw = Be32(siz + 20), th = Be32(siz + 24),
                      tx0 = Be32(siz + 28), ty0 = Be32(siz + 32);
  const std::uint16_t components = Be16(siz + 36);
  if (components < 1 || components > kMaxComponents)
    return DecodeStatus::Fail("JPEG 2000: " + std::to_string(components) +
                              " components (1 to 4 are read)");
  // The length counts its own two bytes but not the marker: three components give 38 + 9 = 47.
  // Once it is known to fit in the bytes after the marker, the component loop below stays in
  // bounds.
  if (lsiz != 38 + 3 * components || lsiz > size - 4)
    return DecodeStatus::Fail("JPEG 2000: bad size marker length");
  // Everything after this relies on it: width and height are positive, the tile sizes can be
  // divisors, and the tile origin is never right of or below the image origin.
  if (x0 >= x1 || y0 >= y1 || tw == 0 || th == 0 || tx0 > x0 || ty0 > y0)
    return DecodeStatus::Fail("JPEG 2000: bad image or tile geometry");
  const std::int64_t width = std::int64_t{x1} - x0, height = std::int64_t{y1} - y0;
  // Its memory is reserved once the JP2 boxes are read too.
  const DecodeStatus sized = CheckPictureSize(width, height, limits, false);
  if (!sized.ok) return sized;
  const DecodeStatus packed = CheckCompressedSize(width, height, fileSize);
  if (!packed.ok) return packed;
  // Tiles are counted from the tile origin, rounding up: x1 = 1000, tx0 = 0 and tw = 256 give
  // (1000 + 255) / 256 = 4. The sum is done in 64 bits because it can exceed 32.
  const std::uint64_t across = (std::uint64_t{x1} - tx0 + tw - 1) / tw;
  const std::uint64_t down = (std::uint64_t{y1} - ty0 + th - 1) / th;
  tiles = across * down;
  if (tiles > kMaxTiles)
    return DecodeStatus::Fail("JPEG 2000: " + std::to_string(tiles) + " tiles (at most " +
                              std::to_string(kMaxTiles) + ")");
  for (int c = 0; c < components; ++c) {
    const std::uint8_t* comp = siz + 38 + 3 * c;
    // The low seven bits hold the depth minus one and the top bit marks signed samples, so 0x07 is
    // unsigned 8-bit and 0x87 signed 8-bit.
    const int bits = (comp[0] & 0x7F) + 1;
    if (comp[0] & 0x80) return DecodeStatus::Fail("JPEG 2000: signed samples are not supported");
    if (bits > 16)
      return DecodeStatus::Fail("JPEG 2000: " + std::to_string(bits) + "-bit samples (at most 16)");
    // With steps of 1 every component has the picture's own size, which lets the conversion use
    // one index for all of them.
    if (comp[1] != 1 || comp[2] != 1)
      return DecodeStatus::Fail("JPEG 2000: subsampled components are not supported");
  }
  return DecodeStatus::Ok();
}

// Walks the main header's marker segments to the first tile-part, then the
// tile-parts by their lengths: every tile must have one, or OpenJPEG would
// leave it black without a word.
DecodeStatus CheckTileParts(const std::uint8_t* cs, std::size_t size, std::uint64_t tiles) {
  std::size_t pos = 2;  // after SOC
  while (pos + 4 <= size && !(cs[pos] == 0xFF && cs[pos + 1] == 0x90)) {
    if (cs[pos] != 0xFF) return DecodeStatus::Fail("JPEG 2000: bad marker in the main header");
    // A segment's length leaves out its two marker bytes, so a size marker of length 47 moves pos
    // from 2 to 51. Even a length of 0 moves on by 2. If pos jumps past the end, both loops stop
    // without reading, and all tiles are reported missing.
    pos += 2 + std::size_t{Be16(cs + pos + 2)};
  }
  // CheckSizeMarker must have run first: it bounds this allocation to kMaxTiles entries.
  std::vector<bool> seen(static_cast<std::size_t>(tiles), false);
  while (pos + 12 <= size && cs[pos] == 0xFF && cs[pos + 1] == 0x90) {
    const std::uint16_t tile = Be16(cs + pos + 4);
    const std::uint32_t length = Be32(cs + pos + 6);
    if (tile >= tiles)
      return DecodeStatus::Fail("JPEG 2000: tile-part of tile " + std::to_string(tile) +
                                " beyond the tiles");
    // A tile may be split over several tile-parts; one is enough to count it as present.
    seen[tile] = true;
    if (length == 0) break;  // the last tile-part runs to the end
    // The length is counted from the first byte of the tile-part's marker, so it can't be shorter
    // than the 12-byte segment read here. That also guarantees progress.
    if (length < 12 || length > size - pos)
      return DecodeStatus::Fail("JPEG 2000: tile-part length runs past the end");
    pos += length;
  }
  const auto missing = static_cast<std::uint64_t>(std::count(seen.begin(), seen.end(), false));
  if (missing)
    return DecodeStatus::Fail("JPEG 2000: " + std::to_string(missing) + " of " +
                              std::to_string(tiles) + " tiles have no data");
  return DecodeStatus::Ok();
}

// A read cursor over the caller's bytes, which it does not own. The three callbacks below share it
// and keep pos <= size.
struct Source {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t pos;
};

// OpenJPEG takes -1, not 0, as the end of the stream. A short read is fine: asked for 1000 bytes
// with 100 left, it copies and returns 100.
OPJ_SIZE_T ReadProc(void* out, OPJ_SIZE_T n, void* user) {
  auto* s = static_cast<Source*>(user);
  if (s->pos >= s->size) return static_cast<OPJ_SIZE_T>(-1);
  const std::size_t count = std::min<std::size_t>(n, s->size - s->pos);
  std::memcpy(out, s->bytes + s->pos, count);
  s->pos += count;
  return count;
}
// Returns the distance really moved, cut off at either end of the data: a skip of -50 from
// position 20 returns -20.
OPJ_OFF_T SkipProc(OPJ_OFF_T n, void* user) {
  auto* s = static_cast<Source*>(user);
  if (n < 0) {
    const std::size_t back = std::min<std::size_t>(static_cast<std::size_t>(-n), s->pos);
    s->pos -= back;
    return -static_cast<OPJ_OFF_T>(back);
  }
  const std::size_t ahead = std::min<std::size_t>(static_cast<std::size_t>(n), s->size - s->pos);
  s->pos += ahead;
  return static_cast<OPJ_OFF_T>(ahead);
}
OPJ_BOOL SeekProc(OPJ_OFF_T to, void* user) {
  auto* s = static_cast<Source*>(user);
  // Seeking to exactly size is allowed; the next read then reports the end. A refused seek leaves
  // the position as it was.
  if (to < 0 || static_cast<std::uint64_t>(to) > s->size) return OPJ_FALSE;
  s->pos = static_cast<std::size_t>(to);
  return OPJ_TRUE;
}

// Keeps the first message and ignores later ones. If copying it fails, the string stays empty and
// the caller's own wording is used instead.
void OnError(const char* message, void* user) {
  auto* error = static_cast<std::string*>(user);
  if (!error->empty()) return;
  // Nothing may be thrown through OpenJPEG, which would skip its clean-up.
  try {
    *error = message;
  } catch (...) {
  }
  while (!error->empty() && (error->back() == '\n' || error->back() == ' ')) error->pop_back();
}
void OnQuiet(const char*, void*) {}

// Owns OpenJPEG's three objects.
struct Decoder {
  opj_stream_t* stream = nullptr;
  opj_codec_t* codec = nullptr;
  opj_image_t* image = nullptr;
  // Runs on every early return of DecodeJpeg2000, so a member may still be null there.
  ~Decoder() {
    if (image) opj_image_destroy(image);
    if (codec) opj_destroy_codec(codec);
    if (stream) opj_stream_destroy(stream);
  }
};

// Clamps to the range of the depth before scaling: at 12 bits m is 4095, so 5000 becomes 4095 and
// -3 becomes 0. The shift needs bits from 1 to 16, which the caller has checked.
std::uint8_t To8(OPJ_INT32 v, OPJ_UINT32 bits) {
  const std::uint32_t m = (1u << bits) - 1;
  const std::uint32_t c = v < 0 ? 0 : std::min<std::uint32_t>(static_cast<std::uint32_t>(v), m);
  return bits == 8 ? static_cast<std::uint8_t>(c) : ScaleSample(c, m);
}

}  // namespace

bool Jpeg2000Supported() {
  return true;
}

// Goes from cheap to costly: the checks on the raw codestream, then OpenJPEG's header, then the
// full decode. The output picture is assigned only after all of them have passed.
DecodeStatus DecodeJpeg2000(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                            Picture& out) {
  std::size_t csStart = 0, csLength = size;
  const bool jp2 = size >= 12 && std::memcmp(bytes, kJp2Signature, 12) == 0;
  if (jp2 && !FindCodestream(bytes, size, csStart, csLength))
    return DecodeStatus::Fail("JPEG 2000: no codestream box, or a box runs past the end");
  std::uint64_t tiles = 0;
  DecodeStatus header = CheckSizeMarker(bytes + csStart, csLength, limits, size, tiles);
  if (header.ok) header = CheckTileParts(bytes + csStart, csLength, tiles);
  if (!header.ok) return header;

  std::string error;
  // The stream covers the whole file, not just the codestream found above, because the JP2 codec
  // reads the boxes itself.
  Source source{bytes, size, 0};
  // Declared after error and source, so it is destroyed before them, while the pointers OpenJPEG
  // holds to both are still valid.
  Decoder d;
  d.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
  d.codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  if (!d.stream || !d.codec) return DecodeStatus::Fail("out of memory");
  // No free function is given, since source lives in this frame.
  opj_stream_set_user_data(d.stream, &source, nullptr);
  opj_stream_set_user_data_length(d.stream, size);
  opj_stream_set_read_function(d.stream, ReadProc);
  opj_stream_set_skip_function(d.stream, SkipProc);
  opj_stream_set_seek_function(d.stream, SeekProc);
  opj_set_error_handler(d.codec, OnError, &error);
  opj_set_warning_handler(d.codec, OnQuiet, nullptr);
  opj_set_info_handler(d.codec, OnQuiet, nullptr);
  opj_dparameters_t parameters;
  opj_set_default_decoder_parameters(&parameters);
  if (!opj_setup_decoder(d.codec, &parameters)) return DecodeStatus::Fail("JPEG 2000: " + error);
  // A truncated codestream is an error, not a partly decoded picture.
  opj_decoder_set_strict_mode(d.codec, OPJ_TRUE);
  auto failed = [&](const char* what) {
    return DecodeStatus::Fail("JPEG 2000: " + (error.empty() ? std::string(what) : error));
  };
  if (!opj_read_header(d.stream, d.codec, &d.image) || !d.image) return failed("bad header");

  // The JP2 boxes may describe the codestream differently; check again.
  const opj_image_t& img = *d.image;
  // Widened before subtracting, because the coordinates are unsigned 32-bit.
  const std::int64_t width = std::int64_t{img.x1} - img.x0;
  const std::int64_t height = std::int64_t{img.y1} - img.y0;
  const DecodeStatus sized = CheckPictureSize(width, height, limits);
  if (!sized.ok) return sized;
  if (img.numcomps < 1 || img.numcomps > kMaxComponents)
    return DecodeStatus::Fail("JPEG 2000: " + std::to_string(img.numcomps) + " components");
  // The conversion below feeds three colour components to Luma as RGB, so spaces that would need
  // another conversion first are turned away.
  if (img.color_space == OPJ_CLRSPC_SYCC || img.color_space == OPJ_CLRSPC_EYCC ||
      img.color_space == OPJ_CLRSPC_CMYK)
    return DecodeStatus::Fail("JPEG 2000: YCC and CMYK colour spaces are not supported");

  if (!opj_decode(d.codec, d.stream, d.image) || !opj_end_decompress(d.codec, d.stream))
    return failed("cannot decode");

  // Read after decoding, because OpenJPEG applies a JP2 palette there and the number of components
  // can change.
  const OPJ_UINT32 n = img.numcomps;
  // The pixel loop indexes every component up to width times height and To8 shifts by its
  // precision, so both are checked on the decoded data.
  for (OPJ_UINT32 c = 0; c < n; ++c) {
    const opj_image_comp_t& comp = img.comps[c];
    if (!comp.data || comp.w != static_cast<OPJ_UINT32>(width) ||
        comp.h != static_cast<OPJ_UINT32>(height) || comp.prec < 1 || comp.prec > 16 || comp.sgnd)
      return DecodeStatus::Fail("JPEG 2000: unsupported component layout");
  }
  // Components: gray, gray + alpha, RGB, RGB + alpha (unless marked otherwise).
  OPJ_UINT32 alpha = n;
  // alpha == n stands for no alpha. If several components are marked, the last one wins.
  for (OPJ_UINT32 c = 0; c < n; ++c)
    if (img.comps[c].alpha) alpha = c;
  if (alpha == n && (n == 2 || n == 4)) alpha = n - 1;
  // Three components with one marked as alpha leave two colours, which is refused; four with one
  // marked leave three.
  const OPJ_UINT32 colours = alpha == n ? n : n - 1;
  if (colours != 1 && colours != 3)
    return DecodeStatus::Fail("JPEG 2000: " + std::to_string(n) + " components not understood");
  OPJ_UINT32 channel[3] = {0, 0, 0};
  // Collects the colour components in order, passing over alpha wherever it sits: with alpha at 0
  // of four, channel becomes 1, 2, 3.
  for (OPJ_UINT32 c = 0, k = 0; c < n; ++c)
    if (c != alpha && k < 3) channel[k++] = c;

  out = MakePicture(static_cast<int>(width), static_cast<int>(height), 0);
  const std::size_t count = out.gray.size();
  for (std::size_t i = 0; i < count; ++i) {
    const opj_image_comp_t& first = img.comps[channel[0]];
    // Components may differ in depth, so each is brought to 8 bits by its own precision before
    // they are mixed.
    std::uint8_t g = To8(first.data[i], first.prec);
    if (colours == 3) {
      const opj_image_comp_t& second = img.comps[channel[1]];
      const opj_image_comp_t& third = img.comps[channel[2]];
      g = Luma(g, To8(second.data[i], second.prec), To8(third.data[i], third.prec));
    }
    // Alpha is applied last, to the finished gray value, and is itself scaled to 8 bits first.
    if (alpha != n) g = OverWhite(g, To8(img.comps[alpha].data[i], img.comps[alpha].prec));
    out.gray[i] = g;
  }
  return DecodeStatus::Ok();
}

#endif

}  // namespace zorv_tool
