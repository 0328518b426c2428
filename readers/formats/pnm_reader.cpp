// Netpbm gray and colour maps: P2/P5 (gray) and P3/P6 (RGB, converted by
// luma), maxval 1 to 65535; a maxval other than 255 is scaled to 8 bits.
#include <cctype>
#include <cstring>
#include <string>

#include "formats/readers.h"

namespace zorv_tool {
namespace {

// Forward-only reader over a borrowed byte range. p_ never passes end_ in SkipSpace and Number,
// which test it before each dereference; Advance leaves that duty to its caller.
class Cursor {
 public:
  Cursor(const std::uint8_t* bytes, std::size_t size) : p_(bytes), end_(bytes + size) {}

  // Skips whitespace and '#' comments between header tokens.
  void SkipSpace() {
    while (p_ < end_) {
      // The comment is skipped up to its line end, which the outer loop then takes as whitespace,
      // so comments on successive lines all go in one call.
      if (*p_ == '#') {
        while (p_ < end_ && *p_ != '\n' && *p_ != '\r') ++p_;
      } else if (std::isspace(*p_)) {
        ++p_;
      } else {
        break;
      }
    }
  }

  // A decimal number of at most 9 digits, so that it cannot overflow.
  bool Number(std::int64_t& value) {
    SkipSpace();
    // No digit, as at the end of the data or on a minus sign, leaves value untouched.
    if (p_ >= end_ || !std::isdigit(*p_)) return false;
    value = 0;
    int digits = 0;
    while (p_ < end_ && std::isdigit(*p_)) {
      // Digits are counted, not the magnitude, so ten digits fail even when they are leading
      // zeros.
      if (++digits > 9) return false;
      value = value * 10 + (*p_ - '0');
      ++p_;
    }
    return true;
  }

  bool AtEnd() const { return p_ >= end_; }
  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - p_); }
  const std::uint8_t* Here() const { return p_; }
  // Unchecked: n must not exceed Remaining().
  void Advance(std::size_t n) { p_ += n; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

}  // namespace

DecodeStatus DecodePnm(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                       Picture& out) {
  if (size < 2 || bytes[0] != 'P') return DecodeStatus::Fail("not a PGM/PPM file");
  const char kind = static_cast<char>(bytes[1]);
  const bool ascii = kind == '2' || kind == '3';
  const bool binary = kind == '5' || kind == '6';
  if (kind == '1' || kind == '4') return DecodeStatus::Fail("1-bit PBM files are not supported");
  if (!ascii && !binary) return DecodeStatus::Fail("unsupported PNM type P" + std::string(1, kind));
  const int channels = (kind == '3' || kind == '6') ? 3 : 1;

  // Starts after the two magic bytes; the size check above keeps size - 2 from wrapping.
  Cursor in(bytes + 2, size - 2);
  std::int64_t width = 0, height = 0, maxval = 0;
  if (!in.Number(width) || !in.Number(height) || !in.Number(maxval))
    return DecodeStatus::Fail("malformed PNM header");
  if (maxval < 1 || maxval > 65535)
    return DecodeStatus::Fail("invalid maxval " + std::to_string(maxval) + " (1 to 65535)");
  // Above 255 each binary sample takes two bytes, most significant first.
  const std::size_t sampleBytes = maxval > 255 ? 2 : 1;
  DecodeStatus sized = CheckPictureSize(width, height, limits);
  if (!sized.ok) return sized;
  // MakePicture sets the same size later; setting it here covers the failures in between.
  out.width = static_cast<int>(width);
  out.height = static_cast<int>(height);

  const std::size_t samples = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                              static_cast<std::size_t>(channels);
  if (binary) {
    // Exactly one whitespace byte separates the header from the samples.
    if (in.AtEnd() || !std::isspace(*in.Here())) return DecodeStatus::Fail("malformed PNM header");
    // Steps over one byte and not with SkipSpace, because a first sample of 0x20 or 0x23 would be
    // taken for a space or a comment.
    in.Advance(1);
    // Dividing the bytes present avoids multiplying the sample count. With maxval 1023, 9 bytes
    // left hold 4 whole samples, so a 5-pixel gray picture is refused.
    if (in.Remaining() / sampleBytes < samples)
      return DecodeStatus::Fail("truncated pixel data (needs " +
                                std::to_string(samples * sampleBytes) + " bytes, " +
                                std::to_string(in.Remaining()) + " present)");
  } else if (in.Remaining() < samples) {
    // Every ASCII sample takes at least one byte.
    return DecodeStatus::Fail("truncated pixel data");
  }

  out = MakePicture(static_cast<int>(width), static_cast<int>(height), 0);
  const std::int64_t m = maxval;
  std::int64_t rgb[3] = {0, 0, 0};
  const std::size_t pixels = samples / static_cast<std::size_t>(channels);
  const std::uint8_t* raw = in.Here();
  // No range check is needed on this path, since a byte cannot exceed a maxval of 255.
  if (binary && channels == 1 && m == 255) {  // most PGM files: the samples are the pixels
    std::memcpy(out.gray.data(), raw, pixels);
    return DecodeStatus::Ok();
  }
  for (std::size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < channels; ++c) {
      std::int64_t v = 0;
      if (binary) {
        const std::size_t at =
            (i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) * sampleBytes;
        // Bytes 1 and 44 give 1 * 256 + 44 = 300.
        v = sampleBytes == 1 ? raw[at] : raw[at] * 256 + raw[at + 1];
      } else if (!in.Number(v)) {
        return DecodeStatus::Fail("truncated or malformed ASCII pixel data");
      }
      // Must come before scaling: a sample above maxval would scale past 255 and wrap in the 8-bit
      // result.
      if (v > m)
        return DecodeStatus::Fail("sample " + std::to_string(v) + " above maxval " +
                                  std::to_string(m));
      // With maxval 1023, sample 512 becomes (512 * 255 + 511) / 1023 = 128.
      rgb[c] =
          m == 255 ? v : ScaleSample(static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(m));
    }
    out.gray[i] = channels == 1 ? static_cast<std::uint8_t>(rgb[0])
                                : Luma(static_cast<int>(rgb[0]), static_cast<int>(rgb[1]),
                                       static_cast<int>(rgb[2]));
  }
  return DecodeStatus::Ok();
}

}  // namespace zorv_tool
