// Marker segments of a WSQ file. Every segment length is checked against the
// bytes left before its fields are read, and each table against its own rules.
#include "wsq/wsq_stream.h"

#include <cstring>
#include <string>

namespace zorv_tool {
namespace wsq {
namespace {

// Turns the bytes of a WSQ file into a Stream: header, tables and the byte range of each coded
// block, without decoding any coded data. ParseStream walks from marker to marker, checks that a
// segment fits in the file, and hands a Fields cursor over its body to the reader for that segment
// type. The fixed-size readers rely on the length test made just before the call, while the filter
// and Huffman readers check lengths themselves. Huffman tables accumulate, and a slot array maps
// each table number to its latest definition, which a block captures when it starts.
std::string Hex4(unsigned v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(4, '0');
  for (int i = 3; i >= 0; --i, v >>= 4) s[static_cast<std::size_t>(i)] = kDigits[v & 15];
  return s;
}

// A segment's fields, read with bounds already established by the caller.
class Fields {
 public:
  Fields(const std::uint8_t* p, std::size_t n) : p_(p), n_(n) {}
  // The subtraction is unsigned, so it holds only while at_ never passes n_. The read methods do
  // not check this themselves.
  std::size_t left() const { return n_ - at_; }
  std::uint8_t U8() { return p_[at_++]; }
  std::uint32_t U16() {
    const std::uint32_t v = (static_cast<std::uint32_t>(p_[at_]) << 8) | p_[at_ + 1];
    at_ += 2;
    return v;
  }
  std::uint32_t U32() {
    // The high half needs its own statement: the operands of | have no fixed evaluation order, so
    // two U16 calls in one expression could swap the halves.
    const std::uint32_t hi = U16();
    return (hi << 16) | U16();
  }

 private:
  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t at_ = 0;
};

// value / 10^exponent; powers of ten are exact in doubles up to 1e22.
double Scaled(std::uint32_t value, int exponent) {
  // Exponents come from a single byte, so p reaches at most 1e255, still finite in a double. For
  // example, value 1234 with exponent 3 gives 1.234, and exponent 0 leaves the value unchanged.
  double p = 1;
  for (int i = 0; i < exponent; ++i) p *= 10;
  return static_cast<double>(value) / p;
}

// Number of coefficients stored for a symmetric filter: 9 gives 5 because the centre tap is stored
// once, 8 gives 4.
int HalfCount(int length) {
  return length % 2 ? (length + 1) / 2 : length / 2;
}

// Reads exactly 15 bytes, which with the two length bytes make the 17 the caller insists on.
DecodeStatus ReadFrame(Fields f, const ReadLimits& limits, FrameHeader& frame) {
  frame.black = f.U8();
  frame.white = f.U8();
  frame.height = static_cast<int>(f.U16());
  frame.width = static_cast<int>(f.U16());
  // The exponent byte precedes its value in the segment. Reading it in a separate statement fixes
  // that order, which function arguments would not.
  const int shiftExp = f.U8();
  frame.shift = Scaled(f.U16(), shiftExp);
  const int scaleExp = f.U8();
  frame.scale = Scaled(f.U16(), scaleExp);
  frame.encoder = f.U8();
  frame.software = static_cast<int>(f.U16());
  return CheckPictureSize(frame.width, frame.height, limits);
}

DecodeStatus ReadFilters(Fields f, std::size_t segmentLength, FilterTable& t) {
  // segmentLength counts its own two bytes, so 4 is the least that leaves room for the two filter
  // lengths read next.
  if (segmentLength < 4)
    return DecodeStatus::Fail("WSQ transform table length " + std::to_string(segmentLength));
  t.lowLength = f.U8();
  t.highLength = f.U8();
  if (t.lowLength < 1 || t.highLength < 1)
    return DecodeStatus::Fail("WSQ transform table with an empty filter");
  if (t.lowLength % 2 != t.highLength % 2)
    return DecodeStatus::Fail("WSQ transform table mixes odd and even filter lengths");
  const std::size_t nLow = static_cast<std::size_t>(HalfCount(t.lowLength));
  const std::size_t nHigh = static_cast<std::size_t>(HalfCount(t.highLength));
  // Each coefficient takes 6 bytes: sign, exponent and a four-byte value. Filter lengths 9 and 7
  // store 5 + 4 coefficients, so the segment must be 4 + 6 * 9 = 58 long. This equality is what
  // keeps the loop's unchecked reads inside the segment.
  if (segmentLength != 4 + 6 * (nLow + nHigh))
    return DecodeStatus::Fail("WSQ transform table length " + std::to_string(segmentLength) +
                              " does not match its filter lengths");
  // A second transform table before the first block replaces the first one, so old coefficients
  // must not remain in front of the new ones.
  t.low.clear();
  t.high.clear();
  for (std::size_t i = 0; i < nLow + nHigh; ++i) {
    const int sign = f.U8();
    const int exponent = f.U8();
    const std::uint32_t value = f.U32();
    if (sign > 1) return DecodeStatus::Fail("WSQ transform table with an invalid sign byte");
    const double c = sign ? -Scaled(value, exponent) : Scaled(value, exponent);
    (i < nLow ? t.low : t.high).push_back(c);
  }
  return DecodeStatus::Ok();
}

// Two length bytes, three for the bin centre, then six per subband: 2 + 3 + 6 * 64 = 389.
constexpr std::size_t kDqtLength = 2 + 3 + 6 * kSubbands;

void ReadQuant(Fields f, QuantTable& q) {
  const int centreExp = f.U8();
  q.binCentre = Scaled(f.U16(), centreExp);
  for (int b = 0; b < kSubbands; ++b) {
    const int qExp = f.U8();
    q.binWidth[static_cast<std::size_t>(b)] = Scaled(f.U16(), qExp);
    const int zExp = f.U8();
    q.zeroWidth[static_cast<std::size_t>(b)] = Scaled(f.U16(), zExp);
  }
}

DecodeStatus ReadHuffman(Fields f, std::vector<HuffmanCodes>& tables,
                         std::array<int, kHuffmanTables>& current) {
  // Without this test an empty segment would skip the loop and be accepted.
  if (f.left() == 0) return DecodeStatus::Fail("empty WSQ Huffman table segment");
  while (f.left() > 0) {
    // One byte for the table number and 16 for the code counts; the symbols are checked separately
    // once their total is known.
    if (f.left() < 17) return DecodeStatus::Fail("truncated WSQ Huffman table");
    const int id = f.U8();
    if (id >= kHuffmanTables)
      return DecodeStatus::Fail("WSQ Huffman table number " + std::to_string(id) + " out of range");
    HuffmanCodes codes;
    std::size_t total = 0;
    for (auto& c : codes.counts) {
      c = f.U8();
      total += c;
    }
    // Symbols are single bytes, so more than 256 codes would have to repeat one.
    if (total == 0 || total > 256)
      return DecodeStatus::Fail("WSQ Huffman table with " + std::to_string(total) + " codes");
    if (f.left() < total) return DecodeStatus::Fail("truncated WSQ Huffman table");
    codes.values.resize(total);
    for (auto& v : codes.values) v = f.U8();
    // Redefining a number appends a table and moves only the slot. If table 0 is defined, used by
    // a block and defined again, that block keeps index 0 and later ones get index 1.
    current[static_cast<std::size_t>(id)] = static_cast<int>(tables.size());
    tables.push_back(std::move(codes));
  }
  return DecodeStatus::Ok();
}

// End of a block's entropy-coded data: the first marker other than a
// stuffed FF 00 or a restart marker. Returns size when there is none.
std::size_t FindBlockEnd(const std::uint8_t* bytes, std::size_t size, std::size_t from) {
  for (std::size_t i = from; i + 1 < size; ++i) {
    // memchr: the FF bytes are few in coded data.
    const void* ff = std::memchr(bytes + i, 0xff, size - 1 - i);
    // The search stops one byte short of the end, so an FF found here always has a following byte
    // to inspect.
    if (ff == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const std::uint8_t*>(ff) - bytes);
    const std::uint8_t next = bytes[i + 1];
    if (next == 0x00 || (next >= kRstFirst && next <= kRstLast)) {
      // Together with the loop's own increment this steps over both bytes of the pair.
      ++i;
      continue;
    }
    return i;
  }
  return size;
}

}  // namespace

DecodeStatus ParseStream(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                         Stream& out) {
  out = Stream{};
  if (size < 2 || bytes[0] != 0xff || bytes[1] != 0xa0) return DecodeStatus::Fail("not a WSQ file");
  bool haveFrame = false, haveFilters = false, haveQuant = false;
  std::array<int, kHuffmanTables> current;
  // -1 marks a table number that has not been defined yet.
  current.fill(-1);
  std::size_t at = 2;
  for (;;) {
    if (at + 2 > size) return DecodeStatus::Fail("truncated WSQ file (no end-of-image marker)");
    const unsigned marker = (static_cast<unsigned>(bytes[at]) << 8) | bytes[at + 1];
    if (marker == kEoi) break;
    if (marker < kSof || marker > kCom)
      return DecodeStatus::Fail("unexpected WSQ marker " + Hex4(marker) + " at byte " +
                                std::to_string(at));
    if (at + 4 > size) return DecodeStatus::Fail("truncated WSQ file (segment header)");
    const std::size_t length = (static_cast<std::size_t>(bytes[at + 2]) << 8) | bytes[at + 3];
    if (length < 2) return DecodeStatus::Fail("WSQ segment " + Hex4(marker) + " length below 2");
    // The length includes its own two bytes but not the marker. The header test above guarantees
    // size - at is at least 4, so the subtraction cannot wrap.
    if (length > size - at - 2)
      return DecodeStatus::Fail("truncated WSQ file (segment " + Hex4(marker) + " of " +
                                std::to_string(length) + " bytes)");
    const std::uint8_t* body = bytes + at + 4;
    const Fields fields(body, length - 2);
    // Filters and quantization are held once for the whole stream, so a change after a block would
    // also apply to blocks already recorded. Huffman tables may still change, as each block stores
    // its own index.
    const bool afterBlocks = !out.blocks.empty();
    DecodeStatus st = DecodeStatus::Ok();
    switch (marker) {
      case kSof:
        if (haveFrame) return DecodeStatus::Fail("second WSQ frame header");
        if (length != 17)
          return DecodeStatus::Fail("WSQ frame header length " + std::to_string(length) +
                                    " (17 expected)");
        st = ReadFrame(fields, limits, out.frame);
        haveFrame = true;
        break;
      case kDtt:
        if (afterBlocks) return DecodeStatus::Fail("WSQ transform table after the first block");
        st = ReadFilters(fields, length, out.filters);
        haveFilters = true;
        break;
      case kDqt:
        if (afterBlocks) return DecodeStatus::Fail("WSQ quantization table after the first block");
        if (length != kDqtLength)
          return DecodeStatus::Fail("WSQ quantization table length " + std::to_string(length) +
                                    " (" + std::to_string(kDqtLength) + " expected)");
        ReadQuant(fields, out.quant);
        haveQuant = true;
        break;
      case kDht:
        st = ReadHuffman(fields, out.huffman, current);
        break;
      case kDrt:
        if (length != 4) return DecodeStatus::Fail("WSQ restart interval segment length");
        out.restartInterval = static_cast<int>((static_cast<unsigned>(body[0]) << 8) | body[1]);
        break;
      case kCom:
        break;
      case kSob: {
        if (!haveFrame) return DecodeStatus::Fail("WSQ block before the frame header");
        if (!haveFilters) return DecodeStatus::Fail("WSQ block without a transform table");
        if (!haveQuant) return DecodeStatus::Fail("WSQ block without a quantization table");
        if (length != 3) return DecodeStatus::Fail("WSQ block header length");
        const int id = body[0];
        if (id >= kHuffmanTables || current[static_cast<std::size_t>(id)] < 0)
          return DecodeStatus::Fail("WSQ block uses undefined Huffman table " + std::to_string(id));
        Block b;
        b.huffman = static_cast<std::size_t>(current[static_cast<std::size_t>(id)]);
        b.dataBegin = at + 2 + length;
        b.dataEnd = FindBlockEnd(bytes, size, b.dataBegin);
        // FindBlockEnd returns size when no marker follows, so a block must be closed by a marker,
        // be it the next segment's or end of image.
        if (b.dataEnd >= size)
          return DecodeStatus::Fail("truncated WSQ file (entropy-coded block)");
        out.blocks.push_back(b);
        at = b.dataEnd;
        // at already points to the marker that ended the block, so the common advance below must
        // be skipped.
        continue;
      }
      default:
        break;
    }
    if (!st.ok) return st;
    at += 2 + length;
  }
  // The checks at a block do not run when the file has none, so they are repeated here; a file
  // with all three headers and no blocks still parses as ok.
  if (!haveFrame) return DecodeStatus::Fail("WSQ file without a frame header");
  if (!haveFilters) return DecodeStatus::Fail("WSQ file without a transform table");
  if (!haveQuant) return DecodeStatus::Fail("WSQ file without a quantization table");
  return DecodeStatus::Ok();
}

}  // namespace wsq
}  // namespace zorv_tool
