// Spectrum bytes and Zorv4 results that depend on the rounding of every
// operation. Also compiled into the variant targets built with other flags.
#include <gtest/gtest.h>

#include <string>

#include "frequency/exactness_cases.h"

namespace {

using zorv_test::ExactnessCase;

class Exactness : public ::testing::TestWithParam<ExactnessCase> {};

TEST_P(Exactness, GivesTheRecordedBytesAndResult) {
  const ExactnessCase& c = GetParam();
  const zorv_test::ExactnessResult got = zorv_test::MeasureExactness(c);
  EXPECT_TRUE(got == zorv_test::Expected(c))
      << "got      " << zorv_test::Describe(got) << "\nexpected "
      << zorv_test::Describe(zorv_test::Expected(c));
}

INSTANTIATE_TEST_SUITE_P(Cases, Exactness, ::testing::ValuesIn(zorv_test::ExactnessCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
