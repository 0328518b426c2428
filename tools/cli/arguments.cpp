#include "cli/arguments.h"

#include <cerrno>
#include <cstdlib>

namespace zorv_tool {

bool ParseInt(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
  if (text.empty() || text.size() > 20) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ParseInt(const std::string& text, int lo, int hi, int& out) {
  std::int64_t v = 0;
  if (!ParseInt(text, lo, hi, v)) return false;
  out = static_cast<int>(v);
  return true;
}

bool ParseUint64(const std::string& text, std::uint64_t& out) {
  if (text.empty() || text[0] == '-' || text[0] == '+' || text.size() > 20) return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return false;
  out = v;
  return true;
}

bool ParseSize(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  if (x == std::string::npos) return false;
  return ParseInt(text.substr(0, x), 1, 1 << 30, width) &&
         ParseInt(text.substr(x + 1), 1, 1 << 30, height);
}

bool ParsePair(const std::string& text, int& a, int& b) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return false;
  return ParseInt(text.substr(0, comma), -(1 << 30), 1 << 30, a) &&
         ParseInt(text.substr(comma + 1), -(1 << 30), 1 << 30, b);
}

bool ParseRowOrder(const std::string& text, RowOrder& out) {
  if (text == "bottom-up")
    out = RowOrder::kBottomUp;
  else if (text == "top-down")
    out = RowOrder::kTopDown;
  else
    return false;
  return true;
}

}  // namespace zorv_tool
