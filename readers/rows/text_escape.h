// Quoting for the machine-readable formats.
#ifndef ZORV_READERS_ROWS_TEXT_ESCAPE_H
#define ZORV_READERS_ROWS_TEXT_ESCAPE_H

#include <string>

namespace zorv_tool {

// RFC 4180: a field holding a comma, a double quote, CR or LF is enclosed in
// double quotes, and each double quote inside is doubled.
std::string CsvField(const std::string& text);

// A JSON string literal, quotes included. Control characters are escaped;
// give it text through Printable first (any byte that is still not valid
// UTF-8 becomes U+FFFD, so the output always parses).
std::string JsonString(const std::string& text);

// The one rule for names that are not valid UTF-8, in every format: each byte
// that is not part of a valid UTF-8 sequence is written as the four
// characters \xNN (its value in hex), everything else as it stands. With
// `controls`, control characters (newline, tab, ...) are written as \xNN too,
// for the table and messages, where they would break the line.
std::string Printable(const std::string& text, bool controls);

// Columns `text` takes on a terminal: wide (East Asian) characters count two,
// combining marks none, every other code point one.
std::size_t DisplayWidth(const std::string& text);

}  // namespace zorv_tool

#endif  // ZORV_READERS_ROWS_TEXT_ESCAPE_H
