// Entropy-coded WSQ blocks: canonical Huffman codes built from a table's code
// counts, and the symbols that stand for zero runs, small values and the
// escapes to 8- or 16-bit values and runs.
#ifndef ZORV_TESTS_READERS_WSQ_REFERENCE_REFERENCE_HUFFMAN_H
#define ZORV_TESTS_READERS_WSQ_REFERENCE_REFERENCE_HUFFMAN_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "formats/readers.h"
#include "wsq/wsq_stream.h"

namespace zorv_tool {
namespace wsq_reference {

// The stream's types are the shipped parser's.
using namespace wsq;

// Symbols of the coefficient alphabet.
constexpr int kMaxShortRun = 100;   // 1..100: that many zeros
constexpr int kEscPositive8 = 101;  // next 8 bits: a positive value
constexpr int kEscNegative8 = 102;  // next 8 bits: a negative value's magnitude
constexpr int kEscPositive16 = 103;
constexpr int kEscNegative16 = 104;
constexpr int kEscRun8 = 105;  // next 8 bits: a zero run
constexpr int kEscRun16 = 106;
constexpr int kFirstValueSymbol = 107;  // 107..254 stand for values symbol - 180
constexpr int kLastValueSymbol = 254;
constexpr int kValueSymbolZero = 180;

class HuffmanTable {
 public:
  // Refuses counts that do not form a prefix code.
  DecodeStatus Build(const HuffmanCodes& codes);

  static constexpr int kFastBits = 9;
  // (length << 8) | symbol for codes of up to kFastBits bits, else 0.
  std::array<std::uint16_t, 1u << kFastBits> fast{};
  std::array<std::int32_t, 17> maxCode{};    // largest code of each length, -1 when none
  std::array<std::int32_t, 17> valueBase{};  // values index of a length's code 0
  std::vector<std::uint8_t> values;
};

// The decoded symbols as zero runs and values, one entry per symbol at most
// (adjacent runs merged), so that their memory follows the coded bits, not
// the frame header. Refuses values beyond the coded coefficients.
class QuantizedValues {
 public:
  explicit QuantizedValues(std::int64_t coded) : left_(coded) {}

  // A value v is stored as 2v, a run of n zeros as 2n + 1.
  const std::vector<std::int32_t>& entries() const { return entries_; }
  bool Complete() const { return left_ == 0; }
  bool AnyNonZero() const { return anyNonZero_; }
  void Release() { std::vector<std::int32_t>().swap(entries_); }

  bool Zeros(std::uint32_t count) {
    if (count > left_) return false;
    if (count == 0) return true;
    left_ -= count;
    if (!entries_.empty() && (entries_.back() & 1) && entries_.back() < kLongestRun)
      entries_.back() += static_cast<std::int32_t>(2 * count);
    else
      entries_.push_back(static_cast<std::int32_t>(2 * count + 1));
    return true;
  }

  bool Value(int value) {
    if (left_ == 0) return false;
    --left_;
    anyNonZero_ = anyNonZero_ || value != 0;
    entries_.push_back(2 * value);
    return true;
  }

 private:
  // A merged run stays below 2^30 zeros; one symbol adds at most 65535.
  static constexpr std::int32_t kLongestRun = std::int32_t{1} << 30;

  std::int64_t left_;
  std::vector<std::int32_t> entries_;
  bool anyNonZero_ = false;
};

// Decodes the entropy-coded bytes [begin, end) of one block (with FF 00
// stuffing and restart markers), appending to `out`.
DecodeStatus DecodeBlock(const std::uint8_t* bytes, std::size_t begin, std::size_t end,
                         const HuffmanTable& table, QuantizedValues& out);

}  // namespace wsq_reference
}  // namespace zorv_tool

#endif  // ZORV_TESTS_READERS_WSQ_REFERENCE_REFERENCE_HUFFMAN_H
