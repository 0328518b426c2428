// sin, cos and sincos for the MinGW-w64 build, rounded to nearest from a
// double-double evaluation.
//
// MinGW's libm and the msvcrt.dll that Wine provides compute sin and cos with
// the x87 instructions, whose internal pi has 66 bits: near a multiple of pi/2
// the result keeps only about 32 correct bits (cos(3.1415926535 / 2) comes out
// as 0x1.8aea234cp-35 instead of 0x1.8aea234c4c663p-35), and every FFT twiddle
// table of size 4 and above holds such a value. The FFT twiddles are defined
// by correctly rounded sin and cos, which glibc returns for every twiddle
// angle; these definitions give the same doubles on Windows. The ring angles
// take no call at all: they come from a constant table (ring_angle_table.h),
// where glibc is one ulp off at four cosines.
// Linked into the module in place of the C runtime's functions (GCC also turns
// a sin and a cos of one angle into one sincos call, so that is defined too).
// Outside |x| < 2^20 and for NaN and infinities the C runtime answers. Built
// with -ffp-contract=off and SSE2 arithmetic, as the splitting needs.
#include <cmath>
#include <cstddef>

#if defined(__i386__) && !defined(__SSE2_MATH__)
#error "build with -msse2 -mfpmath=sse: x87 intermediates break the double-double steps"
#endif

namespace {

struct DoubleDouble {
  double hi;
  double lo;
};

[[gnu::always_inline]] inline DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  return {s, (a - (s - bb)) + (b - bb)};
}

[[gnu::always_inline]] inline DoubleDouble QuickTwoSum(double a, double b) {  // |a| >= |b|
  const double s = a + b;
  return {s, b - (s - a)};
}

[[gnu::always_inline]] inline DoubleDouble TwoProduct(double a, double b) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double p = a * b;
  const double ta = kSplitter * a;
  const double ah = ta - (ta - a);
  const double al = a - ah;
  const double tb = kSplitter * b;
  const double bh = tb - (tb - b);
  const double bl = b - bh;
  return {p, ((ah * bh - p) + ah * bl + al * bh) + al * bl};
}

[[gnu::always_inline]] inline DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
  DoubleDouble s = TwoSum(a.hi, b.hi);
  const DoubleDouble t = TwoSum(a.lo, b.lo);
  s = QuickTwoSum(s.hi, s.lo + t.hi);
  return QuickTwoSum(s.hi, s.lo + t.lo);
}

[[gnu::always_inline]] inline DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = TwoProduct(a.hi, b.hi);
  return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

[[gnu::always_inline]] inline DoubleDouble Negate(DoubleDouble a) {
  return {-a.hi, -a.lo};
}

// pi/2 in four parts; the first three have 33 significant bits, so their
// products with a quadrant number below 2^20 are exact.
constexpr double kPiOver2Part1 = 0x1.921fb544p+0;
constexpr double kPiOver2Part2 = 0x1.0b4611a6p-34;
constexpr double kPiOver2Part3 = 0x1.3198a2ep-69;
constexpr double kPiOver2Part4 = 0x1.b839a252049c1p-104;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;
constexpr double kLargestReduced = 0x1p20;

// Taylor coefficients (-1)^i / (2i + 1)! and (-1)^i / (2i)!: the leading ones
// as double-doubles, the rest in double: with |r| <= pi/4 their part of the sum
// is below 2^-28 of it, so their rounding errors stay below 2^-80 of the result.
constexpr DoubleDouble kSineLeading[] = {
    {0x1p+0, 0.0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
};
constexpr double kSineTrailing[] = {
    -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33, -0x1.ae7f3e733b81fp-41, 0x1.952c77030ad4ap-49,
    -0x1.2f49b46814157p-57, 0x1.71b8ef6dcf572p-66, -0x1.761b41316381ap-75};
constexpr DoubleDouble kCosineLeading[] = {
    {0x1p+0, 0.0},
    {-0x1p-1, 0.0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
};
constexpr double kCosineTrailing[] = {
    0x1.1eed8eff8d898p-29, -0x1.93974a8c07c9dp-37, 0x1.ae7f3e733b81fp-45, -0x1.6827863b97d97p-53,
    0x1.e542ba4020225p-62, -0x1.0ce396db7f853p-70, 0x1.f2cf01972f578p-80};

// Sum of c_i z^i by Horner's rule: trailing part in double, leading in
// double-double.
template <std::size_t L, std::size_t T>
DoubleDouble Polynomial(const DoubleDouble (&leading)[L], const double (&trailing)[T],
                        DoubleDouble z) {
  double tail = 0.0;
  for (std::size_t i = T; i-- > 0;) tail = tail * z.hi + trailing[i];
  DoubleDouble acc{tail, 0.0};
  for (std::size_t i = L; i-- > 0;) acc = Add(Multiply(acc, z), leading[i]);
  return acc;
}

struct Reduced {
  DoubleDouble sine;
  DoubleDouble cosine;
  int quadrant;
};

// x = k * pi/2 + r with |r| <= pi/4 (plus rounding), in double-double.
Reduced Reduce(double x) {
  const double k = std::floor(x * kTwoOverPi + 0.5);
  DoubleDouble r = TwoSum(x, -(k * kPiOver2Part1));
  r = Add(r, {-(k * kPiOver2Part2), 0.0});
  r = Add(r, {-(k * kPiOver2Part3), 0.0});
  r = Add(r, Negate(TwoProduct(k, kPiOver2Part4)));
  const DoubleDouble r2 = Multiply(r, r);
  const long long kk = static_cast<long long>(k);
  return {Multiply(r, Polynomial(kSineLeading, kSineTrailing, r2)),
          Polynomial(kCosineLeading, kCosineTrailing, r2), static_cast<int>(((kk % 4) + 4) % 4)};
}

double SineOf(const Reduced& v) {
  switch (v.quadrant) {
    case 0:
      return v.sine.hi;
    case 1:
      return v.cosine.hi;
    case 2:
      return -v.sine.hi;
    default:
      return -v.cosine.hi;
  }
}

double CosineOf(const Reduced& v) {
  switch (v.quadrant) {
    case 0:
      return v.cosine.hi;
    case 1:
      return -v.sine.hi;
    case 2:
      return -v.cosine.hi;
    default:
      return v.sine.hi;
  }
}

bool Reducible(double x) {
  return std::fabs(x) < kLargestReduced;
}

}  // namespace

// The C runtime's own functions, reached through the import table.
#if defined(__i386__)
extern "C" double (*crt_sin)(double) __asm__("__imp__sin");
extern "C" double (*crt_cos)(double) __asm__("__imp__cos");
#else
extern "C" double (*crt_sin)(double) __asm__("__imp_sin");
extern "C" double (*crt_cos)(double) __asm__("__imp_cos");
#endif

extern "C" double sin(double x) {
  if (x == 0.0) return x;  // keeps the sign of zero
  return Reducible(x) ? SineOf(Reduce(x)) : crt_sin(x);
}

extern "C" double cos(double x) {
  return Reducible(x) ? CosineOf(Reduce(x)) : crt_cos(x);
}

extern "C" void sincos(double x, double* s, double* c) {
  if (x == 0.0) {
    *s = x;
    *c = 1.0;
  } else if (!Reducible(x)) {
    *s = crt_sin(x);
    *c = crt_cos(x);
  } else {
    const Reduced v = Reduce(x);
    *s = SineOf(v);
    *c = CosineOf(v);
  }
}

// The float and long double pairs share one object file of the C runtime with
// sincos; defining them here keeps that file, and its sincos, out of the link.
// The volatile copy stops GCC from folding the two calls back into one.
extern "C" void sincosf(float x, float* s, float* c) {
  const volatile float y = x;
  *s = sinf(x);
  *c = cosf(y);
}

extern "C" void sincosl(long double x, long double* s, long double* c) {
  const volatile long double y = x;
  *s = sinl(x);
  *c = cosl(y);
}
