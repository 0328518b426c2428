/*
 * Turns arbitrary bytes, such as file names, into text for CSV, JSON and terminal output.
 * Utf8Length decides what counts as a character for Printable, DisplayWidth and JsonString: they
 * step over a valid sequence whole and over a bad byte singly, so a scan always advances.
 * FindKeptRows passes input names through Printable, and for JSON through JsonString, to match
 * them with rows already written, so a changed escape leaves older rows unmatched.
 */
#include "rows/text_escape.h"

#include <cstdint>
#include <cstdio>

namespace zorv_tool {

std::string CsvField(const std::string& text) {
  // Empty text also returns here, unquoted. Otherwise a"b comes out as "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

namespace {

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
std::size_t Utf8Length(const std::string& s, std::size_t i) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t c = b(i);
  std::size_t n;
  std::uint32_t min;
  if (c < 0x80) return 1;
  if ((c & 0xe0) == 0xc0) {
    n = 2, min = 0x80;
  } else if ((c & 0xf0) == 0xe0) {
    n = 3, min = 0x800;
  } else if ((c & 0xf8) == 0xf0) {
    n = 4, min = 0x10000;
  } else {
    return 0;
  }
  // Must come before the loop below, which reads up to s[i + n - 1].
  if (i + n > s.size()) return 0;
  // The mask keeps the lead byte's payload: 0x1f for n = 2, 0x0f for 3, 0x07 for 4.
  std::uint32_t cp = c & (0x7f >> n);
  for (std::size_t k = 1; k < n; ++k) {
    if ((b(i + k) & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3f);
  }
  // Refuses overlong forms (C0 AF decodes to 0x2f, below 0x80), surrogates and values past the
  // Unicode range.
  if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

void Hex(std::string& out, std::uint8_t c) {
  static const char kDigits[] = "0123456789abcdef";
  out += "\\x";
  out += kDigits[c >> 4];
  out += kDigits[c & 15];
}

// Checks nothing itself: n must be a nonzero result of Utf8Length at the same i.
std::uint32_t CodePoint(const std::string& s, std::size_t i, std::size_t n) {
  const auto b = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  // The mask below would be 0x3f for n = 1 and turn 'A' (0x41) into 0x01.
  if (n == 1) return b(i);
  std::uint32_t cp = b(i) & (0x7f >> n);
  for (std::size_t k = 1; k < n; ++k) cp = (cp << 6) | (b(i + k) & 0x3f);
  return cp;
}

int CodePointWidth(std::uint32_t cp) {
  if ((cp >= 0x300 && cp <= 0x36f) || (cp >= 0x1ab0 && cp <= 0x1aff) ||
      (cp >= 0x1dc0 && cp <= 0x1dff) || (cp >= 0x20d0 && cp <= 0x20ff) ||
      (cp >= 0xfe20 && cp <= 0xfe2f) || cp == 0x200b || cp == 0x200c || cp == 0x200d)
    return 0;
  if ((cp >= 0x1100 && cp <= 0x115f) || (cp >= 0x2e80 && cp <= 0xa4cf && cp != 0x303f) ||
      (cp >= 0xac00 && cp <= 0xd7a3) || (cp >= 0xf900 && cp <= 0xfaff) ||
      (cp >= 0xfe30 && cp <= 0xfe4f) || (cp >= 0xff00 && cp <= 0xff60) ||
      (cp >= 0xffe0 && cp <= 0xffe6) || (cp >= 0x1f300 && cp <= 0x1f64f) ||
      (cp >= 0x1f900 && cp <= 0x1f9ff) || (cp >= 0x20000 && cp <= 0x3fffd))
    return 2;
  return 1;
}

}  // namespace

std::string Printable(const std::string& text, bool controls) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8Length(text, i);
    const auto c = static_cast<std::uint8_t>(text[i]);
    // A cut sequence E2 82 at the end fails at both bytes and gives \xe2\x82.
    if (n == 0 || (controls && (c < 0x20 || c == 0x7f))) {
      Hex(out, c);
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

std::size_t DisplayWidth(const std::string& text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8Length(text, i);
    if (n == 0) {
      ++width;
      ++i;
      continue;
    }
    width += static_cast<std::size_t>(CodePointWidth(CodePoint(text, i, n)));
    i += n;
  }
  return width;
}

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<std::uint8_t>(text[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      const std::size_t n = Utf8Length(text, i);
      if (n == 0) {
        out += "\\ufffd";
        ++i;
        continue;
      }
      out.append(text, i, n);
      i += n;
      // i is already past the sequence, so the shared ++i below must be skipped.
      continue;
    }
    ++i;
  }
  out += '"';
  return out;
}

}  // namespace zorv_tool
