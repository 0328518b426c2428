// The WSQ kernels over a lane type of floats. A lane type provides V and
// kLanes, Zero, Splat, Load, Store, Add and Mul (the IEEE float operations,
// lane by lane), StoreInterleaved(out, even, odd) writing even[j] to out[2j]
// and odd[j] to out[2j + 1], and StoreLevels(out, v, rule) writing the
// kLanes levels of Level(). A tail narrower than the lanes is the last
// vector's worth again, overlapping values already written (the same values:
// no kernel reads what it writes), or one float at a time through the same
// operations where the run is shorter than one vector.
#ifndef ZORV_READERS_WSQ_WSQ_KERNEL_BODY_H
#define ZORV_READERS_WSQ_WSQ_KERNEL_BODY_H

#include <cstddef>
#include <cstdint>

#include "wsq/wsq_kernels.h"

namespace zorv_tool {
namespace wsq {

template <class L>
struct KernelBody {
  using V = typename L::V;
  static constexpr std::size_t kW = static_cast<std::size_t>(L::kLanes);

  static V At(const TapSet& t, std::size_t i) {
    V acc = L::Zero();
    for (int k = 0; k < t.taps; ++k)
      acc = L::Add(acc, L::Mul(L::Splat(t.coef[k]), L::Load(t.src[k] + i)));
    return acc;
  }

  // Four vectors from i of the sum of `t`: four sums in flight share each
  // coefficient's broadcast. (Named, not an array, which compilers keep in
  // memory.)
  static void AtFour(const TapSet& t, std::size_t i, V& a0, V& a1, V& a2, V& a3) {
    a0 = a1 = a2 = a3 = L::Zero();
    for (int k = 0; k < t.taps; ++k) {
      const V c = L::Splat(t.coef[k]);
      const float* s = t.src[k] + i;
      a0 = L::Add(a0, L::Mul(c, L::Load(s)));
      a1 = L::Add(a1, L::Mul(c, L::Load(s + kW)));
      a2 = L::Add(a2, L::Mul(c, L::Load(s + 2 * kW)));
      a3 = L::Add(a3, L::Mul(c, L::Load(s + 3 * kW)));
    }
  }

  // Two vectors from i, sharing each coefficient's broadcast.
  static void AtTwo(const TapSet& t, std::size_t i, V& a0, V& a1) {
    a0 = a1 = L::Zero();
    for (int k = 0; k < t.taps; ++k) {
      const V c = L::Splat(t.coef[k]);
      const float* s = t.src[k] + i;
      a0 = L::Add(a0, L::Mul(c, L::Load(s)));
      a1 = L::Add(a1, L::Mul(c, L::Load(s + kW)));
    }
  }

  static void SumFour(float* out, const TapSet& t, std::size_t i) {
    V a0, a1, a2, a3;
    AtFour(t, i, a0, a1, a2, a3);
    L::Store(out + i, a0);
    L::Store(out + i + kW, a1);
    L::Store(out + i + 2 * kW, a2);
    L::Store(out + i + 3 * kW, a3);
  }

  static void SumTwo(float* out, const TapSet& t, std::size_t i) {
    V a0, a1;
    AtTwo(t, i, a0, a1);
    L::Store(out + i, a0);
    L::Store(out + i + kW, a1);
  }

  // Positions 0 .. n - 1 in blocks of four vectors, then the rest by the
  // smallest block (four, two or one vector) that covers it, placed at the
  // run's end over values already written (the same values), so that the
  // narrow runs of the deeper splits keep several sums in flight; a run
  // shorter than one vector one position at a time.
  template <class Four, class Two, class One, class Single>
  static void Cover(std::size_t n, Four four, Two two, One one, Single single) {
    std::size_t i = 0;
    for (; i + 4 * kW <= n; i += 4 * kW) four(i);
    const std::size_t rest = n - i;
    if (rest == 0) return;
    if (rest > 2 * kW) {
      if (n >= 4 * kW) return four(n - 4 * kW);
      two(0);
      return two(n - 2 * kW);
    }
    if (rest > kW) {
      if (n >= 2 * kW) return two(n - 2 * kW);
      one(0);
      return one(n - kW);
    }
    if (n >= kW) return one(n - kW);
    for (; i < n; ++i) single(i);
  }

  static void Sum(float* out, const TapSet& t, std::size_t n) {
    Cover(
        n, [&](std::size_t i) { SumFour(out, t, i); }, [&](std::size_t i) { SumTwo(out, t, i); },
        [&](std::size_t i) { L::Store(out + i, At(t, i)); },
        [&](std::size_t i) { out[i] = TapSum(t, i); });
  }

  // The sums of `even` and `odd` at j = i .. i + 4 kLanes - 1, alternating,
  // into dst[0 .. 8 kLanes).
  static void InterleavedFour(float* dst, const TapSet& even, const TapSet& odd, std::size_t i) {
    V e0, e1, e2, e3, o0, o1, o2, o3;
    AtFour(even, i, e0, e1, e2, e3);
    AtFour(odd, i, o0, o1, o2, o3);
    L::StoreInterleaved(dst, e0, o0);
    L::StoreInterleaved(dst + 2 * kW, e1, o1);
    L::StoreInterleaved(dst + 4 * kW, e2, o2);
    L::StoreInterleaved(dst + 6 * kW, e3, o3);
  }

  // The sums of `even` and `odd` at j = i .. i + 2 kLanes - 1, alternating,
  // into dst[0 .. 4 kLanes).
  static void InterleavedTwo(float* dst, const TapSet& even, const TapSet& odd, std::size_t i) {
    V e0, e1, o0, o1;
    AtTwo(even, i, e0, e1);
    AtTwo(odd, i, o0, o1);
    L::StoreInterleaved(dst, e0, o0);
    L::StoreInterleaved(dst + 2 * kW, e1, o1);
  }

  static void SumInterleaved(float* out, const TapSet& even, const TapSet& odd, std::size_t n) {
    Cover(
        n, [&](std::size_t i) { InterleavedFour(out + 2 * i, even, odd, i); },
        [&](std::size_t i) { InterleavedTwo(out + 2 * i, even, odd, i); },
        [&](std::size_t i) { L::StoreInterleaved(out + 2 * i, At(even, i), At(odd, i)); },
        [&](std::size_t i) {
          out[2 * i] = TapSum(even, i);
          out[2 * i + 1] = TapSum(odd, i);
        });
  }

  static void LevelsAt(std::uint8_t* out, const TapSet& even, const TapSet& odd, std::size_t i,
                       ByteRule rule) {
    float pair[2 * kW];
    L::StoreInterleaved(pair, At(even, i), At(odd, i));
    L::StoreLevels(out + 2 * i, L::Load(pair), rule);
    L::StoreLevels(out + 2 * i + kW, L::Load(pair + kW), rule);
  }

  static void SumInterleavedBytes(std::uint8_t* out, const TapSet& even, const TapSet& odd,
                                  std::size_t n, ByteRule rule) {
    float block[8 * kW];
    Cover(
        n,
        [&](std::size_t i) {
          InterleavedFour(block, even, odd, i);
          for (std::size_t j = 0; j < 8; ++j)
            L::StoreLevels(out + 2 * i + j * kW, L::Load(block + j * kW), rule);
        },
        [&](std::size_t i) {
          InterleavedTwo(block, even, odd, i);
          for (std::size_t j = 0; j < 4; ++j)
            L::StoreLevels(out + 2 * i + j * kW, L::Load(block + j * kW), rule);
        },
        [&](std::size_t i) { LevelsAt(out, even, odd, i, rule); },
        [&](std::size_t i) {
          out[2 * i] = Level(TapSum(even, i), rule);
          out[2 * i + 1] = Level(TapSum(odd, i), rule);
        });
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
