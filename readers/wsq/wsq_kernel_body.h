// The WSQ kernels over a lane type of floats. A lane type provides V and
// kLanes, Zero, Splat, Load, Store, Add and Mul (the IEEE float operations,
// lane by lane), InterleaveLow(even, odd) and InterleaveHigh(even, odd),
// the first and second halves of even[0], odd[0], even[1], odd[1], ..., and
// StoreLevels(out, v, rule) writing the kLanes levels of Level(). Vectors
// stay in registers (every block is inlined, no vector is staged in a local
// array). A tail narrower than the lanes is the last
// vector's worth again, overlapping values already written (the same values:
// no kernel reads what it writes), or one float at a time through the same
// operations where the run is shorter than one vector.
#ifndef ZORV_READERS_WSQ_WSQ_KERNEL_BODY_H
#define ZORV_READERS_WSQ_WSQ_KERNEL_BODY_H

#include <cstddef>
#include <cstdint>

#include "wsq/wsq_inline.h"
#include "wsq/wsq_kernels.h"

namespace zorv_tool {
namespace wsq {

template <class L>
struct KernelBody {
  using V = typename L::V;
  static constexpr std::size_t kW = static_cast<std::size_t>(L::kLanes);

  // Sums of blocks of vectors: kLanes, 2 kLanes or 4 kLanes positions from
  // i, several sums in flight sharing each coefficient's broadcast. Results
  // by value, in named members (not arrays, not references), so that no
  // vector is kept in memory.
  struct Two {
    V a0, a1;
  };
  struct Four {
    V a0, a1, a2, a3;
  };

  static ZORV_WSQ_INLINE V At(const TapSet& t, std::size_t i) {
    V acc = L::Zero();
    for (int k = 0; k < t.taps; ++k)
      acc = L::Add(acc, L::Mul(L::Splat(t.coef[k]), L::Load(t.src[k] + i)));
    return acc;
  }

  static ZORV_WSQ_INLINE Two AtTwo(const TapSet& t, std::size_t i) {
    V a0 = L::Zero(), a1 = L::Zero();
    for (int k = 0; k < t.taps; ++k) {
      const V c = L::Splat(t.coef[k]);
      const float* s = t.src[k] + i;
      a0 = L::Add(a0, L::Mul(c, L::Load(s)));
      a1 = L::Add(a1, L::Mul(c, L::Load(s + kW)));
    }
    return Two{a0, a1};
  }

  static ZORV_WSQ_INLINE Four AtFour(const TapSet& t, std::size_t i) {
    V a0 = L::Zero(), a1 = L::Zero(), a2 = L::Zero(), a3 = L::Zero();
    for (int k = 0; k < t.taps; ++k) {
      const V c = L::Splat(t.coef[k]);
      const float* s = t.src[k] + i;
      a0 = L::Add(a0, L::Mul(c, L::Load(s)));
      a1 = L::Add(a1, L::Mul(c, L::Load(s + kW)));
      a2 = L::Add(a2, L::Mul(c, L::Load(s + 2 * kW)));
      a3 = L::Add(a3, L::Mul(c, L::Load(s + 3 * kW)));
    }
    return Four{a0, a1, a2, a3};
  }

  // Positions 0 .. n - 1 in blocks of four vectors, then the rest by the
  // smallest block (four, two or one vector) that covers it, placed at the
  // run's end over values already written (the same values), so that the
  // narrow runs of the deeper splits keep several sums in flight; a run
  // shorter than one vector one position at a time. Every block lies within
  // 0 .. n - 1.
  template <class Op>
  static ZORV_WSQ_INLINE void Cover(std::size_t n, const Op& op) {
    std::size_t i = 0;
    for (; i + 4 * kW <= n; i += 4 * kW) op.Four(i);
    const std::size_t rest = n - i;
    if (rest == 0) return;
    if (rest > 2 * kW) {
      if (n >= 4 * kW) return op.Four(n - 4 * kW);
      op.Two(0);
      return op.Two(n - 2 * kW);
    }
    if (rest > kW) {
      if (n >= 2 * kW) return op.Two(n - 2 * kW);
      op.One(0);
      return op.One(n - kW);
    }
    if (n >= kW) return op.One(n - kW);
    for (; i < n; ++i) op.Single(i);
  }

  struct SumOp {
    float* out;
    const TapSet& t;
    ZORV_WSQ_INLINE void Four(std::size_t i) const {
      const auto s = AtFour(t, i);
      L::Store(out + i, s.a0);
      L::Store(out + i + kW, s.a1);
      L::Store(out + i + 2 * kW, s.a2);
      L::Store(out + i + 3 * kW, s.a3);
    }
    ZORV_WSQ_INLINE void Two(std::size_t i) const {
      const auto s = AtTwo(t, i);
      L::Store(out + i, s.a0);
      L::Store(out + i + kW, s.a1);
    }
    ZORV_WSQ_INLINE void One(std::size_t i) const { L::Store(out + i, At(t, i)); }
    ZORV_WSQ_INLINE void Single(std::size_t i) const { out[i] = TapSum(t, i); }
  };

  static void Sum(float* out, const TapSet& t, std::size_t n) { Cover(n, SumOp{out, t}); }

  // The sums of `even` and `odd` at j, alternating from 2j: each vector of
  // kLanes interleaved values handed to sink.Put(at, v) for positions at ..
  // at + kLanes - 1, and the positions of a run shorter than one vector to
  // sink.Single(j).
  template <class Sink>
  struct InterleavedOp {
    const Sink& sink;
    const TapSet& even;
    const TapSet& odd;
    ZORV_WSQ_INLINE void Pair(std::size_t at, V e, V o) const {
      sink.Put(at, L::InterleaveLow(e, o));
      sink.Put(at + kW, L::InterleaveHigh(e, o));
    }
    ZORV_WSQ_INLINE void Four(std::size_t i) const {
      const auto e = AtFour(even, i), o = AtFour(odd, i);
      Pair(2 * i, e.a0, o.a0);
      Pair(2 * i + 2 * kW, e.a1, o.a1);
      Pair(2 * i + 4 * kW, e.a2, o.a2);
      Pair(2 * i + 6 * kW, e.a3, o.a3);
    }
    ZORV_WSQ_INLINE void Two(std::size_t i) const {
      const auto e = AtTwo(even, i), o = AtTwo(odd, i);
      Pair(2 * i, e.a0, o.a0);
      Pair(2 * i + 2 * kW, e.a1, o.a1);
    }
    ZORV_WSQ_INLINE void One(std::size_t i) const { Pair(2 * i, At(even, i), At(odd, i)); }
    ZORV_WSQ_INLINE void Single(std::size_t j) const { sink.Single(j, even, odd); }
  };

  struct FloatSink {
    float* out;
    ZORV_WSQ_INLINE void Put(std::size_t at, V v) const { L::Store(out + at, v); }
    ZORV_WSQ_INLINE void Single(std::size_t j, const TapSet& even, const TapSet& odd) const {
      out[2 * j] = TapSum(even, j);
      out[2 * j + 1] = TapSum(odd, j);
    }
  };

  struct LevelSink {
    std::uint8_t* out;
    ByteRule rule;
    ZORV_WSQ_INLINE void Put(std::size_t at, V v) const { L::StoreLevels(out + at, v, rule); }
    ZORV_WSQ_INLINE void Single(std::size_t j, const TapSet& even, const TapSet& odd) const {
      out[2 * j] = Level(TapSum(even, j), rule);
      out[2 * j + 1] = Level(TapSum(odd, j), rule);
    }
  };

  static void SumInterleaved(float* out, const TapSet& even, const TapSet& odd, std::size_t n) {
    const FloatSink sink{out};
    Cover(n, InterleavedOp<FloatSink>{sink, even, odd});
  }

  static void SumInterleavedBytes(std::uint8_t* out, const TapSet& even, const TapSet& odd,
                                  std::size_t n, ByteRule rule) {
    const LevelSink sink{out, rule};
    Cover(n, InterleavedOp<LevelSink>{sink, even, odd});
  }

  static void Bytes(std::uint8_t* out, const float* in, std::size_t n, ByteRule rule) {
    std::size_t i = 0;
    for (; i + kW <= n; i += kW) L::StoreLevels(out + i, L::Load(in + i), rule);
    if (i < n && n >= kW) {
      L::StoreLevels(out + n - kW, L::Load(in + n - kW), rule);
      return;
    }
    for (; i < n; ++i) out[i] = Level(in[i], rule);
  }

  static constexpr WsqKernels Kernels() {
    return WsqKernels{Sum, SumInterleaved, SumInterleavedBytes, Bytes};
  }
};

}  // namespace wsq
}  // namespace zorv_tool

#endif  // ZORV_READERS_WSQ_WSQ_KERNEL_BODY_H
