// Runs the built `zorv` and parses what it prints: CSV (RFC 4180) and JSON
// Lines of flat objects, by parsers written apart from the tool's writers.
#ifndef ZORV_TESTS_TOOL_RUN_TOOL_H
#define ZORV_TESTS_TOOL_RUN_TOOL_H

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zorv_tool_test {

struct RunResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// `args` is appended to the tool's path as shell words (quote them yourself).
RunResult RunTool(const std::string& args);

using CsvRow = std::vector<std::string>;
// Fails the current test on malformed input.
std::vector<CsvRow> ParseCsv(const std::string& text);

// A JSON value of a flat object: a string, a number (kept as text) or null.
struct JsonValue {
  bool isNull = false;
  bool isString = false;
  std::string text;
};
using JsonObject = std::map<std::string, JsonValue>;
std::vector<JsonObject> ParseJsonLines(const std::string& text);

std::string ShellQuote(const std::string& s);

}  // namespace zorv_tool_test

#endif  // ZORV_TESTS_TOOL_RUN_TOOL_H
