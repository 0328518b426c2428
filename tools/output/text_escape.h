// Quoting for the machine-readable formats.
#ifndef ZORV_TOOLS_OUTPUT_TEXT_ESCAPE_H
#define ZORV_TOOLS_OUTPUT_TEXT_ESCAPE_H

#include <string>

namespace zorv_tool {

// RFC 4180: a field holding a comma, a double quote, CR or LF is enclosed in
// double quotes, and each double quote inside is doubled.
std::string CsvField(const std::string& text);

// A JSON string literal, quotes included. Control characters are escaped and
// bytes that are not valid UTF-8 become U+FFFD, so the output always parses.
std::string JsonString(const std::string& text);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_OUTPUT_TEXT_ESCAPE_H
