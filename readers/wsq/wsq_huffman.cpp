// Huffman decoding of WSQ blocks. Codes are assigned in order of length and,
// within a length, in table order; a block ends with fewer than eight 1 bits
// of padding, as does each restart interval.
#include "wsq/wsq_huffman.h"

#include <algorithm>
#include <string>
#include <vector>

#include "wsq/wsq_inline.h"

namespace zorv_tool {
namespace wsq {

DecodeStatus HuffmanTable::Build(const HuffmanCodes& codes) {
  values = codes.values;
  fast.fill(0);
  std::uint32_t code = 0;
  std::size_t k = 0;
  for (int len = 1; len <= 16; ++len) {
    const std::uint32_t n = codes.counts[static_cast<std::size_t>(len - 1)];
    valueBase[static_cast<std::size_t>(len)] =
        static_cast<std::int32_t>(k) - static_cast<std::int32_t>(code);
    maxCode[static_cast<std::size_t>(len)] = n ? static_cast<std::int32_t>(code + n - 1) : -1;
    if (code + n > (1u << len)) return DecodeStatus::Fail("WSQ Huffman table is not a prefix code");
    for (std::uint32_t i = 0; i < n; ++i, ++code, ++k) {
      if (len > kFastBits) continue;
      const std::uint32_t shift = static_cast<std::uint32_t>(kFastBits - len);
      for (std::uint32_t fill = 0; fill < (1u << shift); ++fill)
        fast[(code << shift) | fill] = static_cast<std::uint16_t>((codes.values[k] << 8) | len);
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
      : at_(bytes + begin), end_(bytes + end) {}

  // Tops the buffer up to more than 56 bits, or to the end of the data or
  // the next restart marker.
  void Fill() {
    while (count_ <= 56 && at_ < end_ && !atRestart_) {
      if (end_ - at_ >= 8 && FillEight()) return;
      const std::uint8_t b = at_[0];
      if (b == 0xff) {
        // Inside a block every FF is followed by 00 (stuffing) or a restart marker.
        if (at_[1] != 0x00) {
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
    if (count_ == 0) return true;
    const std::uint64_t mask = ~std::uint64_t{0} << (64 - count_);
    return (buf_ & mask) == mask;
  }
  void PassRestart() {
    at_ += 2;
    atRestart_ = false;
    buf_ = 0;
    count_ = 0;
  }
  std::uint32_t Peek(int n) const { return static_cast<std::uint32_t>(buf_ >> (64 - n)); }
  void Skip(int n) {
    buf_ <<= n;
    count_ -= n;
  }

 private:
  // As many whole bytes as fit, at once, when the next eight hold no FF.
  bool FillEight() {
    std::uint64_t be = 0;
    for (int i = 0; i < 8; ++i) be = (be << 8) | at_[i];
    const std::uint64_t inverted = ~be;
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    if (((inverted - kOnes) & ~inverted & kHighs) != 0) return false;
    const int take = (64 - count_) >> 3;
    const std::uint64_t bits = be & (~std::uint64_t{0} << (64 - 8 * take));
    buf_ |= bits >> count_;
    count_ += 8 * take;
    at_ += take;
    return true;
  }

  const std::uint8_t* at_;
  const std::uint8_t* end_;
  std::uint64_t buf_ = 0;
  int count_ = 0;
  bool atRestart_ = false;
};

// What an ordinary symbol adds: its entry and the coefficients it stands
// for; 0 coefficients for the escapes and the symbols that mean nothing.
struct SymbolAction {
  std::int32_t entry;
  std::uint32_t consumed;
};

constexpr std::array<SymbolAction, 256> MakeActions() {
  std::array<SymbolAction, 256> a{};
  for (int s = 1; s <= kMaxShortRun; ++s)
    a[static_cast<std::size_t>(s)] = SymbolAction{2 * s + 1, static_cast<std::uint32_t>(s)};
  for (int s = kFirstValueSymbol; s <= kLastValueSymbol; ++s)
    a[static_cast<std::size_t>(s)] = SymbolAction{2 * (s - kValueSymbolZero), 1};
  return a;
}

constexpr std::array<SymbolAction, 256> kActions = MakeActions();

// The symbol at the reader, or -1 when the bits form no code.
inline int NextSymbol(BitReader& in, const HuffmanTable& t) {
  const std::uint32_t top = in.Peek(HuffmanTable::kFastBits);
  const std::uint32_t e = t.fast[top];
  if (e != 0) {
    // The length in the low bits is the shift itself.
    const int len = static_cast<int>(e & 31);
    if (len > in.count()) return -1;
    in.Skip(len);
    return static_cast<int>(e >> 8);
  }
  for (int len = HuffmanTable::kFastBits + 1; len <= 16 && len <= in.count(); ++len) {
    const std::int32_t code = static_cast<std::int32_t>(in.Peek(len));
    if (code <= t.maxCode[static_cast<std::size_t>(len)]) {
      in.Skip(len);
      return t.values[static_cast<std::size_t>(t.valueBase[static_cast<std::size_t>(len)] + code)];
    }
  }
  return -1;
}

// One block's decoding, a symbol a step, into entries of its own; it stops
// at its first fault, or at a value beyond `coded` coefficients. Plain data
// (a fault is a code, its text made later), so that a copy held in a local
// stays in registers while it runs.
class BlockDecoder {
 public:
  enum class State { kRunning, kDone, kFailed };
  enum class Fault { kNone, kCorrupt, kInvalidSymbol, kTruncated, kTooMany };

  BlockDecoder(const std::uint8_t* bytes, const CodedBlock& block, std::int64_t coded,
               std::int32_t* entries)
      : in_(bytes, block.begin, block.end),
        table_(block.table),
        coded_(coded),
        left_(coded),
        entries_(entries),
        next_(entries) {}

  State state() const { return state_; }
  DecodeStatus failure() const {
    switch (fault_) {
      case Fault::kCorrupt:
        return DecodeStatus::Fail("corrupt WSQ entropy-coded data");
      case Fault::kInvalidSymbol:
        return DecodeStatus::Fail("invalid WSQ Huffman symbol " + std::to_string(badSymbol_));
      case Fault::kTruncated:
        return DecodeStatus::Fail("truncated WSQ entropy-coded data");
      default:
        return DecodeStatus::Fail("WSQ block holds more coefficients than the coded subbands");
    }
  }
  const std::int32_t* entries() const { return entries_; }
  std::size_t size() const { return static_cast<std::size_t>(next_ - entries_); }
  std::int64_t consumed() const { return coded_ - left_; }
  bool anyNonZero() const { return anyNonZero_; }

  ZORV_WSQ_INLINE void Step() {
    // A symbol and its extra bits take at most 32 bits: with that many in
    // the buffer neither a refill nor the end can change what is decoded.
    if (in_.count() < 32) {
      in_.Fill();
      if (in_.exhausted() && in_.OnlyPadding()) {
        if (!in_.atRestart()) {
          state_ = State::kDone;
          return;
        }
        in_.PassRestart();
        return;
      }
    }
    const int symbol = NextSymbol(in_, *table_);
    if (symbol < 0) return Fail(Fault::kCorrupt);
    const SymbolAction action = kActions[static_cast<std::size_t>(symbol)];
    if (action.consumed != 0) {
      if (!Take(action.entry, action.consumed)) Fail(Fault::kTooMany);
      return;
    }
    Escape(symbol);
  }

 private:
  // The escapes to 8- and 16-bit values and runs, and the symbols that mean
  // nothing.
  void Escape(int symbol) {
    if (symbol < kEscPositive8 || symbol > kEscRun16) {
      badSymbol_ = symbol;
      return Fail(Fault::kInvalidSymbol);
    }
    const int bits =
        (symbol == kEscPositive8 || symbol == kEscNegative8 || symbol == kEscRun8) ? 8 : 16;
    if (in_.count() < bits) in_.Fill();
    if (in_.count() < bits) return Fail(Fault::kTruncated);
    const std::uint32_t v = in_.Peek(bits);
    in_.Skip(bits);
    bool fits;
    if (symbol == kEscRun8 || symbol == kEscRun16)
      fits = v == 0 || Take(static_cast<std::int32_t>(2 * v + 1), v);
    else if (symbol == kEscNegative8 || symbol == kEscNegative16)
      fits = Take(-2 * static_cast<std::int32_t>(v), 1);
    else
      fits = Take(2 * static_cast<std::int32_t>(v), 1);
    if (!fits) Fail(Fault::kTooMany);
  }

  ZORV_WSQ_INLINE bool Take(std::int32_t entry, std::uint32_t consumed) {
    if (consumed > left_) return false;
    left_ -= consumed;
    anyNonZero_ = anyNonZero_ || ((entry & 1) == 0 && entry != 0);
    *next_++ = entry;
    return true;
  }
  void Fail(Fault f) {
    fault_ = f;
    state_ = State::kFailed;
  }

  BitReader in_;
  const HuffmanTable* table_;
  std::int64_t coded_, left_;
  std::int32_t* entries_;  // the first entry
  std::int32_t* next_;     // where the next one goes
  bool anyNonZero_ = false;
  State state_ = State::kRunning;
  Fault fault_ = Fault::kNone;
  int badSymbol_ = 0;
};

// Runs the decoders to their ends, two at a time, a symbol of each in turn,
// on copies held in locals; when one ends, the next takes its place.
void RunInPairs(std::vector<BlockDecoder>& decoders) {
  using State = BlockDecoder::State;
  if (decoders.empty()) return;
  std::size_t ia = 0, ib = 1, next = 2;
  BlockDecoder a = decoders[0];
  if (decoders.size() > 1) {
    BlockDecoder b = decoders[1];
    for (;;) {
      while (a.state() == State::kRunning && b.state() == State::kRunning) {
        a.Step();
        b.Step();
      }
      if (a.state() != State::kRunning) {
        decoders[ia] = a;
        if (next == decoders.size()) {
          a = b;
          ia = ib;
          break;
        }
        ia = next++;
        a = decoders[ia];
      } else {
        decoders[ib] = b;
        if (next == decoders.size()) break;
        ib = next++;
        b = decoders[ib];
      }
    }
  }
  while (a.state() == State::kRunning) a.Step();
  decoders[ia] = a;
}

void Run(BlockDecoder& decoder) {
  BlockDecoder d = decoder;
  while (d.state() == BlockDecoder::State::kRunning) d.Step();
  decoder = d;
}

}  // namespace

DecodeStatus DecodeBlocks(const std::uint8_t* bytes, const std::vector<CodedBlock>& blocks,
                          std::int64_t coded, QuantizedValues& out) {
  using State = BlockDecoder::State;
  // A symbol takes a bit at least and stands for a coefficient at least: the
  // entries take no more than the smaller of the two counts, as one array.
  std::int64_t bits = 0;
  for (const CodedBlock& b : blocks) bits += 8 * static_cast<std::int64_t>(b.end - b.begin);
  const std::size_t room = static_cast<std::size_t>(std::min(bits, coded));
  out.entries_.reset(new std::int32_t[room]);
  out.segments_.clear();
  out.anyNonZero_ = false;
  std::int32_t* const entries = out.entries_.get();

  std::vector<BlockDecoder> decoders;
  decoders.reserve(blocks.size());
  if (bits <= coded) {
    // Every block has room for one entry per bit of its own: two at a time.
    std::size_t at = 0;
    for (const CodedBlock& b : blocks) {
      decoders.emplace_back(bytes, b, coded, entries + at);
      at += 8 * (b.end - b.begin);
    }
    RunInPairs(decoders);
  } else {
    // More bits than coefficients: one block after another, each with the
    // coefficients the earlier ones left.
    std::size_t at = 0;
    std::int64_t left = coded;
    for (const CodedBlock& b : blocks) {
      decoders.emplace_back(bytes, b, left, entries + at);
      BlockDecoder& d = decoders.back();
      Run(d);
      if (d.state() == State::kFailed) break;
      at += d.size();
      left -= d.consumed();
    }
  }

  // The outcome in block order: a block fails on a value beyond the
  // coefficients the earlier blocks left before any later fault of its own.
  std::int64_t before = 0;
  for (const BlockDecoder& d : decoders) {
    if (d.consumed() > coded - before)
      return DecodeStatus::Fail("WSQ block holds more coefficients than the coded subbands");
    if (d.state() == State::kFailed) return d.failure();
    before += d.consumed();
  }
  if (before != coded) return DecodeStatus::Fail("WSQ blocks end before the coded subbands do");
  for (const BlockDecoder& d : decoders) {
    out.segments_.push_back(QuantizedValues::Segment{d.entries(), d.size()});
    out.anyNonZero_ = out.anyNonZero_ || d.anyNonZero();
  }
  return DecodeStatus::Ok();
}

}  // namespace wsq
}  // namespace zorv_tool
