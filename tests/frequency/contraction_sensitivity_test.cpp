// Built from the frequency sources compiled with FMA contraction allowed:
// the recorded exactness results must then change, which shows that they
// notice a single fused rounding.
#include <gtest/gtest.h>

#include "frequency/exactness_cases.h"

namespace {

TEST(ContractionSensitivity, ContractedBuildChangesRecordedResults) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
  if (!__builtin_cpu_supports("fma")) GTEST_SKIP() << "the processor has no FMA";
#endif
  int changed = 0;
  for (const auto& c : zorv_test::ExactnessCases())
    if (!(zorv_test::MeasureExactness(c) == zorv_test::Expected(c))) ++changed;
  EXPECT_GT(changed, 0) << "a contracted build gave every recorded result";
}

}  // namespace
