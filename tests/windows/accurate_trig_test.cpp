// The MinGW build's own sin, cos and sincos: correctly rounded where MinGW's
// x87-based functions lose bits (near multiples of pi/2) and where a 1-ulp
// error is common (the ring angles), on the library's own angles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

std::uint64_t Bits(double v) {
  std::uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

struct TrigCase {
  const char* name;
  double x;
  double sine;  // correctly rounded, from a 90-digit evaluation
  double cosine;
};

class AccurateTrig : public ::testing::TestWithParam<TrigCase> {};

TEST_P(AccurateTrig, IsCorrectlyRounded) {
  const TrigCase& c = GetParam();
  volatile double x = c.x;  // keeps the compiler from folding the calls
  volatile double x2 = c.x;
  EXPECT_EQ(Bits(std::sin(x)), Bits(c.sine)) << std::hexfloat << std::sin(x);
  EXPECT_EQ(Bits(std::cos(x2)), Bits(c.cosine)) << std::hexfloat << std::cos(x2);
  // Both of one angle, as GCC emits them for a twiddle: one sincos call.
  const double y = x;
  const double s = std::sin(y), k = std::cos(y);
  EXPECT_EQ(Bits(s), Bits(c.sine));
  EXPECT_EQ(Bits(k), Bits(c.cosine));
}

// Angles as the library forms them: -k * 3.1415926535 * 2 / n for twiddles,
// j / 180 * 3.1415926535 for the ring samples.
INSTANTIATE_TEST_SUITE_P(
    LibraryAngles, AccurateTrig,
    ::testing::Values(
        TrigCase{"QuarterTurnTwiddle", -0x1.921fb54411744p+0, -0x1p+0, 0x1.8aea234c4c663p-35},
        TrigCase{"RingAngle90", 0x1.921fb54411744p+0, 0x1p+0, 0x1.8aea234c4c663p-35},
        TrigCase{"RingAngle110", 0x1.eb7c166fa38e2p+0, 0x1.e11f64254c171p-1, -0x1.5e3a8747bdf73p-2},
        TrigCase{"RingAngle180", 0x1.921fb54411744p+1, 0x1.8aea234c4c663p-34, -0x1p+0},
        TrigCase{"RingAngle234", 0x1.05616905d8253p+2, -0x1.9e3779b8e869p-1, -0x1.2cf2304825515p-1},
        TrigCase{"RingAngle263", 0x1.25c6190c09e82p+2, -0x1.fc2f025a00bfbp-1,
                 -0x1.f32d44cde9079p-4},
        TrigCase{"RingAngle270", 0x1.2d97c7f30d173p+2, -0x1p+0, -0x1.282f9a79394cap-33},
        TrigCase{"RingAngle277", 0x1.356976da10464p+2, -0x1.fc2f025a48f0ep-1, 0x1.f32d44bb8960dp-4},
        TrigCase{"Twiddle4096", -0x1.487e26f33ac21p+1, -0x1.168c37c0accdfp-1,
                 -0x1.ad994daad6d66p-1},
        TrigCase{"ThousandRadians", 0x1.f44p+9, 0x1.fd948c50a7a0dp-1, 0x1.8dbff75eb664fp-4},
        TrigCase{"NearReductionLimit", 0x1.e848p+19, -0x1.6664b2568d867p-2, 0x1.df9df9906d32cp-1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AccurateTrig, EdgeValues) {
  volatile double zero = 0.0, negZero = -0.0, tiny = 1e-300, nan = std::nan(""), big = 3e6;
  EXPECT_EQ(Bits(std::sin(negZero)), Bits(-0.0));
  EXPECT_EQ(Bits(std::sin(zero)), Bits(0.0));
  EXPECT_EQ(std::cos(negZero), 1.0);
  EXPECT_EQ(std::sin(tiny), 1e-300);
  EXPECT_EQ(std::cos(tiny), 1.0);
  EXPECT_TRUE(std::isnan(std::sin(nan)) && std::isnan(std::cos(nan)));
  // Beyond the reduction range the C runtime answers.
  const double s = std::sin(big), c = std::cos(big);
  EXPECT_NEAR(s * s + c * c, 1.0, 1e-12);
}

}  // namespace
