// Entropy-coded WSQ blocks: canonical Huffman codes built from a table's code
// counts, and the symbols that stand for zero runs, small values and the
// escapes to 8- or 16-bit values and runs.
#ifndef ZORV_READERS_WSQ_WSQ_HUFFMAN_H
#define ZORV_READERS_WSQ_WSQ_HUFFMAN_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/readers.h"
#include "wsq/wsq_stream.h"

namespace zorv_tool {
namespace wsq {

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

  static constexpr int kFastBits = 11;
  // (symbol << 8) | length for codes of up to kFastBits bits, else 0.
  std::array<std::uint16_t, 1u << kFastBits> fast{};
  std::array<std::int32_t, 17> maxCode{};    // largest code of each length, -1 when none
  std::array<std::int32_t, 17> valueBase{};  // values index of a length's code 0
  std::vector<std::uint8_t> values;
};

// One entropy-coded block: bytes [begin, end) of the file (with FF 00
// stuffing and restart markers) and its table.
struct CodedBlock {
  std::size_t begin = 0, end = 0;
  const HuffmanTable* table = nullptr;
};

// The decoded symbols as zero runs and values, one entry per symbol at most,
// block by block, so that their memory follows the coded bits, not the frame
// header. A value v is stored as 2v, a run of n zeros as 2n + 1.
class QuantizedValues {
 public:
  // The entries of each block, in block order.
  struct Segment {
    const std::int32_t* entries;
    std::size_t size;
  };

  const std::vector<Segment>& segments() const { return segments_; }
  bool AnyNonZero() const { return anyNonZero_; }
  void Release() {
    entries_.reset();
    segments_.clear();
  }

 private:
  friend DecodeStatus DecodeBlocks(const std::uint8_t*, const std::vector<CodedBlock>&,
                                   std::int64_t, QuantizedValues&);
  std::unique_ptr<std::int32_t[]> entries_;
  std::vector<Segment> segments_;
  bool anyNonZero_ = false;
};

// Decodes the blocks of a file whose coded subbands hold `coded`
// coefficients into `out`. The outcome is that of decoding them one after
// another: the first failing block's reason, the refusal of a value beyond
// the coded coefficients, or of blocks that end before them. Two blocks are
// decoded at a time, their symbols alternating, so that the chain of table
// lookups of one overlaps the other's.
DecodeStatus DecodeBlocks(const std::uint8_t* bytes, const std::vector<CodedBlock>& blocks,
                          std::int64_t coded, QuantizedValues& out);

}  // namespace wsq
}  // namespace zorv_tool

#endif  // ZORV_READERS_WSQ_WSQ_HUFFMAN_H
