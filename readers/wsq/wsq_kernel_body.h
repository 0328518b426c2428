// The WSQ kernels over a lane type of floats. A lane type provides V and
// kLanes, Zero, Splat, Load, Store, Add and Mul (the IEEE float operations,
// lane by lane), InterleaveLow(even, odd) and InterleaveHigh(even, odd),
// the first and second halves of even[0], odd[0], even[1], odd[1], ..., and
// StoreLevels(out, v, rule) writing the kLanes levels of Level(); and may
// name a lane type of half its width as Half, for the ends of runs. Vectors
// stay in registers: every block is inlined and no vector is staged in a
// local array.
#ifndef ZORV_READERS_WSQ_WSQ_KERNEL_BODY_H
#define ZORV_READERS_WSQ_WSQ_KERNEL_BODY_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "wsq/wsq_inline.h"
#include "wsq/wsq_kernels.h"

namespace zorv_tool {
namespace wsq {

// L::Half, or void.
template <class L, class = void>
struct HalfLaneOf {
  using type = void;
};
template <class L>
struct HalfLaneOf<L, std::void_t<typename L::Half>> {
  using type = typename L::Half;
};

template <class L>
struct KernelBody {
  using V = typename L::V;
  using Half = typename HalfLaneOf<L>::type;
  static constexpr bool kHasHalf = !std::is_void_v<Half>;
  static constexpr std::size_t kW = static_cast<std::size_t>(L::kLanes);

  // The sums of `t` at kVectors vectors from i (1 to 4), in flight together,
  // sharing each coefficient's broadcast: a0 .. a(kVectors - 1). By value,
  // in named members (not an array, not references), so that no vector is
  // kept in memory.
  template <int kVectors>
  struct Block {
    V a0, a1, a2, a3;
  };

  template <int kVectors>
  static ZORV_WSQ_INLINE Block<kVectors> At(const TapSet& t, std::size_t i) {
    V a0 = L::Zero(), a1 = L::Zero(), a2 = L::Zero(), a3 = L::Zero();
    for (int k = 0; k < t.taps; ++k) {
      const V c = L::Splat(t.coef[k]);
      const float* s = t.src[k] + i;
      a0 = L::Add(a0, L::Mul(c, L::Load(s)));
      if constexpr (kVectors > 1) a1 = L::Add(a1, L::Mul(c, L::Load(s + kW)));
      if constexpr (kVectors > 2) a2 = L::Add(a2, L::Mul(c, L::Load(s + 2 * kW)));
      if constexpr (kVectors > 3) a3 = L::Add(a3, L::Mul(c, L::Load(s + 3 * kW)));
    }
    return Block<kVectors>{a0, a1, a2, a3};
  }

  // op.Run<L, count>(at): `count` vectors (1 to 4) from at.
  template <class Op>
  static ZORV_WSQ_INLINE void Run(const Op& op, std::size_t count, std::size_t at) {
    switch (count) {
      case 1:
        return op.template Run<L, 1>(at);
      case 2:
        return op.template Run<L, 2>(at);
      case 3:
        return op.template Run<L, 3>(at);
      default:
        return op.template Run<L, 4>(at);
    }
  }

  // Positions 0 .. n - 1 by `op`: in blocks of four vectors, then the rest
  // by as many vectors as it needs, or, where a half vector would do for its
  // last part, one fewer and a half vector (of the half lane type) at the
  // run's end. A block that would reach past the end is placed at the end
  // instead, over values already written (the same values: each position is
  // the same sum whichever block forms it). A run shorter than one vector
  // goes to the half lane type, or one position at a time to op.Single.
  // Every block lies within 0 .. n - 1.
  template <class Op>
  static ZORV_WSQ_INLINE void Cover(std::size_t n, const Op& op) {
    std::size_t i = 0;
    for (; i + 4 * kW <= n; i += 4 * kW) op.template Run<L, 4>(i);
    const std::size_t rest = n - i;
    if (rest == 0) return;
    const std::size_t whole = rest / kW, part = rest % kW;
    if (part == 0) return Run(op, whole, i);
    if constexpr (kHasHalf) {
      if (part <= kW / 2 && n >= kW / 2) {
        if (whole) Run(op, whole, i);
        return op.template Run<Half, 1>(n - kW / 2);
      }
    }
    if (n >= (whole + 1) * kW) return Run(op, whole + 1, n - (whole + 1) * kW);
    // Here the run is shorter than its blocks would be: i is 0.
    if (whole) {
      Run(op, whole, 0);
      return op.template Run<L, 1>(n - kW);
    }
    if constexpr (kHasHalf) {
      return KernelBody<Half>::Cover(n, op);
    } else {
      for (; i < n; ++i) op.Single(i);
    }
  }

  struct SumOp {
    float* out;
    const TapSet& t;
    template <class M, int kVectors>
    ZORV_WSQ_INLINE void Run(std::size_t i) const {
      constexpr std::size_t w = KernelBody<M>::kW;
      const auto b = KernelBody<M>::template At<kVectors>(t, i);
      M::Store(out + i, b.a0);
      if constexpr (kVectors > 1) M::Store(out + i + w, b.a1);
      if constexpr (kVectors > 2) M::Store(out + i + 2 * w, b.a2);
      if constexpr (kVectors > 3) M::Store(out + i + 3 * w, b.a3);
    }
    ZORV_WSQ_INLINE void Single(std::size_t i) const { out[i] = TapSum(t, i); }
  };

  static void Sum(float* out, const TapSet& t, std::size_t n) { Cover(n, SumOp{out, t}); }

  // The sums of `even` and `odd` at j, alternating from 2j: each vector of
  // interleaved values handed to sink.Put<M>(at, v) for the positions from
  // at, and the sums at j of a run too short for vectors to
  // sink.Single(j, even, odd).
  template <class Sink>
  struct InterleavedOp {
    const Sink& sink;
    const TapSet& even;
    const TapSet& odd;
    template <class M>
    ZORV_WSQ_INLINE void Pair(std::size_t at, typename M::V e, typename M::V o) const {
      sink.template Put<M>(at, M::InterleaveLow(e, o));
      sink.template Put<M>(at + KernelBody<M>::kW, M::InterleaveHigh(e, o));
    }
    template <class M, int kVectors>
    ZORV_WSQ_INLINE void Run(std::size_t i) const {
      constexpr std::size_t w = KernelBody<M>::kW;
      const auto e = KernelBody<M>::template At<kVectors>(even, i);
      const auto o = KernelBody<M>::template At<kVectors>(odd, i);
      Pair<M>(2 * i, e.a0, o.a0);
      if constexpr (kVectors > 1) Pair<M>(2 * i + 2 * w, e.a1, o.a1);
      if constexpr (kVectors > 2) Pair<M>(2 * i + 4 * w, e.a2, o.a2);
      if constexpr (kVectors > 3) Pair<M>(2 * i + 6 * w, e.a3, o.a3);
    }
    ZORV_WSQ_INLINE void Single(std::size_t j) const { sink.Single(j, even, odd); }
  };

  struct FloatSink {
    float* out;
    template <class M>
    ZORV_WSQ_INLINE void Put(std::size_t at, typename M::V v) const {
      M::Store(out + at, v);
    }
    ZORV_WSQ_INLINE void Single(std::size_t j, const TapSet& even, const TapSet& odd) const {
      out[2 * j] = TapSum(even, j);
      out[2 * j + 1] = TapSum(odd, j);
    }
  };

  struct LevelSink {
    std::uint8_t* out;
    ByteRule rule;
    template <class M>
    ZORV_WSQ_INLINE void Put(std::size_t at, typename M::V v) const {
      M::StoreLevels(out + at, v, rule);
    }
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
