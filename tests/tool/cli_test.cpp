// The command line: usage errors exit with 2 and say why; help and version.
#include <gtest/gtest.h>

#include "tool/result_columns.h"
#include "tool/run_tool.h"

namespace zorv_tool_test {
namespace {

struct UsageCase {
  const char* name;
  const char* args;
  const char* message;
};

const UsageCase kUsage[] = {
    {"no_command", "", "Usage: zorv COMMAND"},
    {"unknown_command", "frobnicate", "unknown command"},
    {"measure_without_paths", "measure", "no image files"},
    {"unknown_format", "measure --format xml x.pgm", "unknown format"},
    {"threshold_too_high", "measure -t 256 x.pgm", "threshold must be 0 to 255"},
    {"negative_threshold", "measure --threshold=-1 x.pgm", "threshold must be 0 to 255"},
    {"zero_jobs", "measure -j 0 x.pgm", "jobs"},
    {"bad_rows", "measure --rows sideways x.pgm", "rows must be"},
    {"unknown_option", "measure --colour x.pgm", "unknown option"},
    {"missing_value", "measure x.pgm --format", "needs a value"},
    {"spectrum_without_output", "spectrum x.pgm", "no output file"},
    {"mask_two_inputs", "mask a.pgm b.pgm -o m.png", "exactly one image"},
    {"gray_without_output", "gray x.wsq", "no output file"},
    {"gray_takes_no_row_order", "gray --rows top-down x.wsq -o g.pgm", "unknown option: --rows"},
    {"synth_without_output", "synth", "no output file"},
    {"synth_bad_size", "synth --size 0x5 -o x.pgm", "invalid option value"},
    {"synth_period_out_of_range", "synth --period 2 -o x.pgm", "period must be"},
    {"synth_unknown_pattern", "synth --pattern swirl -o x.pgm", "invalid option value"},
};

class UsageErrors : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageErrors, ExitWithTwoAndSayWhy) {
  const RunResult r = RunTool(GetParam().args);
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty());
}

INSTANTIATE_TEST_SUITE_P(Cli, UsageErrors, ::testing::ValuesIn(kUsage),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, VersionComesFromTheProjectVersion) {
  const RunResult r = RunTool("--version");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, std::string("zorv ") + ZORV_PROJECT_VERSION + "\n");
}

TEST(Cli, MeasureHelpDocumentsColumnsStatusesAndExitCodes) {
  const RunResult r = RunTool("measure --help");
  EXPECT_EQ(r.exitCode, 0);
  for (const auto& word : kColumns) EXPECT_NE(r.out.find(word), std::string::npos) << word;
  for (const char* word :
       {"ok", "no_dark_pixel", "error", "scored", "no_dip", "no_peak", "bottom-up", "Exit status"})
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
}

}  // namespace
}  // namespace zorv_tool_test
