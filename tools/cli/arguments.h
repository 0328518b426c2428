// Parsing of option values; each returns false for anything but the whole
// text being a valid value.
#ifndef ZORV_TOOLS_CLI_ARGUMENTS_H
#define ZORV_TOOLS_CLI_ARGUMENTS_H

#include <cstdint>
#include <string>

#include "image/gray_picture.h"

namespace zorv_tool {

bool ParseInt(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t& out);
bool ParseInt(const std::string& text, int lo, int hi, int& out);
bool ParseUint64(const std::string& text, std::uint64_t& out);
// "WxH", e.g. 152x309.
bool ParseSize(const std::string& text, int& width, int& height);
// "DX,DY", e.g. -40,25.
bool ParsePair(const std::string& text, int& a, int& b);
// "bottom-up" or "top-down".
bool ParseRowOrder(const std::string& text, RowOrder& out);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_ARGUMENTS_H
