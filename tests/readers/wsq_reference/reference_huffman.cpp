// Huffman decoding of WSQ blocks. Codes are assigned in order of length and,
// within a length, in table order; a block ends with fewer than eight 1 bits
// of padding, as does each restart interval.
#include "readers/wsq_reference/reference_huffman.h"

#include <string>

namespace zorv_tool {
namespace wsq_reference {

// Numbers the codes upward through lengths 1 to 16 and fills what NextSymbol reads: fast for codes
// of up to kFastBits bits, maxCode and valueBase for longer ones. DecodeBlock needs a table whose
// Build succeeded, since a refusal returns with the arrays partly filled.
DecodeStatus HuffmanTable::Build(const HuffmanCodes& codes) {
  values = codes.values;
  fast.fill(0);
  std::uint32_t code = 0;
  std::size_t k = 0;
  for (int len = 1; len <= 16; ++len) {
    const std::uint32_t n = codes.counts[static_cast<std::size_t>(len - 1)];
    // Kept as a difference so that adding a code gives its place in values. With one code of
    // length 2 and two of length 3, the latter are 2 and 3, the base is 1 - 2 = -1, and code 3
    // finds values[2].
    valueBase[static_cast<std::size_t>(len)] =
        static_cast<std::int32_t>(k) - static_cast<std::int32_t>(code);
    maxCode[static_cast<std::size_t>(len)] = n ? static_cast<std::int32_t>(code + n - 1) : -1;
    // Two codes of length 1 use up the code space: code is then 4 at length 2, so a count of 0
    // passes (4 > 4 is false) and a count of 1 is refused.
    if (code + n > (1u << len)) return DecodeStatus::Fail("WSQ Huffman table is not a prefix code");
    for (std::uint32_t i = 0; i < n; ++i, ++code, ++k) {
      if (len > kFastBits) continue;
      const std::uint32_t shift = static_cast<std::uint32_t>(kFastBits - len);
      // Every index that starts with the code gets its entry: code 2 of length 3 fills 128 to 191.
      for (std::uint32_t fill = 0; fill < (1u << shift); ++fill)
        fast[(code << shift) | fill] = static_cast<std::uint16_t>((len << 8) | codes.values[k]);
    }
    code <<= 1;
  }
  return DecodeStatus::Ok();
}

namespace {

// MSB-first bits of one block; stops at a restart marker until told to pass it.
class BitReader {
 public:
  BitReader(const std::uint8_t* bytes, std::size_t begin, std::size_t end)
      : p_(bytes), at_(begin), end_(end) {}

  void Fill() {
    // Up to 56 bits held, a whole further byte fits below them in the 64-bit buffer.
    while (count_ <= 56 && at_ < end_ && !atRestart_) {
      const std::uint8_t b = p_[at_];
      if (b == 0xff) {
        // Inside a block every FF is followed by 00 (stuffing) or a restart marker.
        if (p_[at_ + 1] != 0x00) {
          atRestart_ = true;
          return;
        }
        at_ += 2;
      } else {
        ++at_;
      }
      buf_ |= static_cast<std::uint64_t>(b) << (56 - count_);
      count_ += 8;
    }
  }
  int count() const { return count_; }
  bool exhausted() const { return at_ >= end_ || atRestart_; }
  bool atRestart() const { return atRestart_; }
  // Only padding left: fewer than eight bits, all of them 1.
  bool OnlyPadding() const {
    if (count_ >= 8) return false;
    // Returned early because the mask below would shift by 64, which is undefined.
    if (count_ == 0) return true;
    const std::uint64_t mask = ~std::uint64_t{0} << (64 - count_);
    return (buf_ & mask) == mask;
  }
  // Drops the padding bits still held, so the next interval starts on a byte boundary after the
  // two-byte marker.
  void PassRestart() {
    at_ += 2;
    atRestart_ = false;
    buf_ = 0;
    count_ = 0;
  }
  // Bits past count() read as 0, so callers compare the length they used with count().
  std::uint32_t Peek(int n) const { return static_cast<std::uint32_t>(buf_ >> (64 - n)); }
  void Skip(int n) {
    buf_ <<= n;
    count_ -= n;
  }

 private:
  const std::uint8_t* p_;
  std::size_t at_, end_;
  std::uint64_t buf_ = 0;
  int count_ = 0;
  bool atRestart_ = false;
};

// The symbol at the reader, or -1 when the bits form no code.
int NextSymbol(BitReader& in, const HuffmanTable& t) {
  const std::uint32_t top = in.Peek(HuffmanTable::kFastBits);
  const std::uint16_t e = t.fast[top];
  if (e != 0) {
    const int len = e >> 8;
    // The match may rest on the zeros past the last real bit.
    if (len > in.count()) return -1;
    in.Skip(len);
    return e & 0xff;
  }
  for (int len = HuffmanTable::kFastBits + 1; len <= 16 && len <= in.count(); ++len) {
    const std::int32_t code = static_cast<std::int32_t>(in.Peek(len));
    // No lower bound is needed: a smaller code would begin with a shorter one, already matched. A
    // length without codes has -1 and never matches.
    if (code <= t.maxCode[static_cast<std::size_t>(len)]) {
      in.Skip(len);
      return t.values[static_cast<std::size_t>(t.valueBase[static_cast<std::size_t>(len)] + code)];
    }
  }
  return -1;
}

}  // namespace

DecodeStatus DecodeBlock(const std::uint8_t* bytes, std::size_t begin, std::size_t end,
                         const HuffmanTable& table, QuantizedValues& out) {
  BitReader in(bytes, begin, end);
  const DecodeStatus tooMany =
      DecodeStatus::Fail("WSQ block holds more coefficients than the coded subbands");
  for (;;) {
    in.Fill();
    // Tested before a symbol is read, so that padding is not taken for a code.
    if (in.exhausted() && in.OnlyPadding()) {
      if (!in.atRestart()) return DecodeStatus::Ok();
      in.PassRestart();
      continue;
    }
    const int symbol = NextSymbol(in, table);
    if (symbol < 0) return DecodeStatus::Fail("corrupt WSQ entropy-coded data");
    bool fits = true;
    if (symbol >= 1 && symbol <= kMaxShortRun) {
      fits = out.Zeros(static_cast<std::uint32_t>(symbol));
    } else if (symbol >= kFirstValueSymbol && symbol <= kLastValueSymbol) {
      fits = out.Value(symbol - kValueSymbolZero);
    } else if (symbol >= kEscPositive8 && symbol <= kEscRun16) {
      const int bits =
          (symbol == kEscPositive8 || symbol == kEscNegative8 || symbol == kEscRun8) ? 8 : 16;
      in.Fill();
      // Fill does not cross a restart marker, so an escape's operand must end within its own
      // interval.
      if (in.count() < bits) return DecodeStatus::Fail("truncated WSQ entropy-coded data");
      const std::uint32_t v = in.Peek(bits);
      in.Skip(bits);
      if (symbol == kEscRun8 || symbol == kEscRun16)
        fits = out.Zeros(v);
      else if (symbol == kEscNegative8 || symbol == kEscNegative16)
        fits = out.Value(-static_cast<int>(v));
      else
        fits = out.Value(static_cast<int>(v));
    } else {
      return DecodeStatus::Fail("invalid WSQ Huffman symbol " + std::to_string(symbol));
    }
    if (!fits) return tooMany;
  }
}

}  // namespace wsq_reference
}  // namespace zorv_tool
