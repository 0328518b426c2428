// Entropy-coded WSQ blocks: canonical Huffman codes built from a table's code
// counts, and the symbols that stand for zero runs, small values and the
// escapes to 8- or 16-bit values and runs.
#ifndef ZORV_READERS_WSQ_WSQ_HUFFMAN_H
#define ZORV_READERS_WSQ_WSQ_HUFFMAN_H

#include <algorithm>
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
  // (length << 8) | symbol for codes of up to kFastBits bits, else 0.
  std::array<std::uint16_t, 1u << kFastBits> fast{};
  std::array<std::int32_t, 17> maxCode{};    // largest code of each length, -1 when none
  std::array<std::int32_t, 17> valueBase{};  // values index of a length's code 0
  std::vector<std::uint8_t> values;
};

// The decoded symbols as zero runs and values, one entry per symbol at most,
// so that their memory follows the coded bits, not the frame header.
// Refuses values beyond the coded coefficients. A value v is stored as 2v, a
// run of n zeros as 2n + 1.
class QuantizedValues {
 public:
  // `coded` coefficients in at most `symbols` symbols (one bit each at least).
  QuantizedValues(std::int64_t coded, std::int64_t symbols)
      : left_(coded),
        capacity_(static_cast<std::size_t>(std::min(coded, symbols))),
        entries_(new std::int32_t[capacity_]) {}

  const std::int32_t* entries() const { return entries_.get(); }
  std::size_t size() const { return size_; }
  bool Complete() const { return left_ == 0; }
  bool AnyNonZero() const { return anyNonZero_; }
  void Release() {
    entries_.reset();
    size_ = capacity_ = 0;
  }

  // Appends entries; the values take its state back when it ends. Held in
  // a local, its counters stay in registers while a block is decoded.
  class Writer {
   public:
    explicit Writer(QuantizedValues& to)
        : to_(to),
          left_(to.left_),
          size_(to.size_),
          capacity_(to.capacity_),
          entries_(to.entries_.get()),
          anyNonZero_(to.anyNonZero_) {}
    ~Writer() {
      to_.left_ = left_;
      to_.size_ = size_;
      to_.anyNonZero_ = anyNonZero_;
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // An entry that stands for `consumed` coefficients.
    bool Take(std::int32_t entry, std::uint32_t consumed) {
      if (consumed > left_ || size_ == capacity_) return false;
      left_ -= consumed;
      anyNonZero_ = anyNonZero_ || ((entry & 1) == 0 && entry != 0);
      entries_[size_++] = entry;
      return true;
    }
    bool Zeros(std::uint32_t count) {
      return count == 0 || Take(static_cast<std::int32_t>(2 * count + 1), count);
    }
    bool Value(int value) { return Take(2 * value, 1); }

   private:
    QuantizedValues& to_;
    std::int64_t left_;
    std::size_t size_, capacity_;
    std::int32_t* entries_;
    bool anyNonZero_;
  };

 private:
  std::int64_t left_;
  std::size_t capacity_;
  std::size_t size_ = 0;
  std::unique_ptr<std::int32_t[]> entries_;
  bool anyNonZero_ = false;
};

// Decodes the entropy-coded bytes [begin, end) of one block (with FF 00
// stuffing and restart markers), appending to `out`.
DecodeStatus DecodeBlock(const std::uint8_t* bytes, std::size_t begin, std::size_t end,
                         const HuffmanTable& table, QuantizedValues& out);

}  // namespace wsq
}  // namespace zorv_tool

#endif  // ZORV_READERS_WSQ_WSQ_HUFFMAN_H
