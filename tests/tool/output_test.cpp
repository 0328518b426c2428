// Quoting rules of the CSV and JSON writers.
#include <gtest/gtest.h>

#include <sstream>

#include "output/reports.h"
#include "rows/text_escape.h"

namespace zorv_tool_test {
namespace {

using zorv_tool::CsvField;
using zorv_tool::JsonString;

TEST(CsvField, QuotesOnlyWhatRfc4180Requires) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain.pgm", "plain.pgm"},           {"", ""},
      {"with space.pgm", "with space.pgm"}, {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"line\nbreak", "\"line\nbreak\""},
      {"cr\rhere", "\"cr\rhere\""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(CsvField(in), out) << in;
}

TEST(JsonString, EscapesControlsQuotesAndInvalidUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s", "\"q\\\"b\\\\s\""},
      {"tab\tnl\ncr\r", "\"tab\\tnl\\ncr\\r\""},
      {std::string("nul\0x", 5), "\"nul\\u0000x\""},
      {"\x1f\x7f", "\"\\u001f\\u007f\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},             // valid UTF-8 kept
      {"\xe2\x82\xac", "\"\xe2\x82\xac\""},           // three-byte sequence kept
      {"bad\xff", "\"bad\\ufffd\""},                  // stray byte replaced
      {"\xc3", "\"\\ufffd\""},                        // cut sequence
      {"\xc0\xaf", "\"\\ufffd\\ufffd\""},             // overlong form
      {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},  // surrogate
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(JsonString(in), out);
}

TEST(Cells, ErrorRowsAreEmptyButForFileStatusAndReason) {
  const auto m = zorv_tool::ErrorMeasurement("x.bmp", "truncated pixel data");
  const auto cells = zorv_tool::Cells(m, true);
  const auto names = zorv_tool::ColumnNames(true);
  ASSERT_EQ(cells.size(), names.size());
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (names[i] == "file")
      EXPECT_EQ(cells[i], "x.bmp");
    else if (names[i] == "status")
      EXPECT_EQ(cells[i], "error");
    else if (names[i] == "reason")
      EXPECT_EQ(cells[i], "truncated pixel data");
    else
      EXPECT_EQ(cells[i], "") << names[i];
  }
}

TEST(Cells, FingerPositionStandsBeforeTheReasonInBothColumnSets) {
  auto m = zorv_tool::ErrorMeasurement("t.an2#3", "truncated WSQ data");
  for (const bool details : {false, true}) {
    const auto names = zorv_tool::ColumnNames(details);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "finger_position");
    EXPECT_EQ(names.back(), "reason");
    m.fingerPosition = -1;
    EXPECT_EQ(zorv_tool::Cells(m, details)[names.size() - 2], "");
    m.fingerPosition = 7;
    EXPECT_EQ(zorv_tool::Cells(m, details)[names.size() - 2], "7");
  }
}

TEST(Report, FingerPositionIsANumberOrNullInJson) {
  std::ostringstream out;
  zorv_tool::Report report(out, zorv_tool::Format::kJson, false);
  auto m = zorv_tool::ErrorMeasurement("a.pgm", "bad");
  report.Row(m);
  m.fingerPosition = 12;
  report.Row(m);
  const std::string text = out.str();
  EXPECT_NE(text.find("\"finger_position\":null,\"reason\":\"bad\"}"), std::string::npos) << text;
  EXPECT_NE(text.find("\"finger_position\":12,"), std::string::npos) << text;
}

}  // namespace
}  // namespace zorv_tool_test
