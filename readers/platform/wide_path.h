// UTF-8 names for the Windows API: UTF-16 conversions, the long form of a
// path (\\?\C:\... or \\?\UNC\server\share\...) that lifts the 260-character
// limit.
// Header-only, so that the readers and the tool share one copy.
#ifndef ZORV_READERS_PLATFORM_WIDE_PATH_H
#define ZORV_READERS_PLATFORM_WIDE_PATH_H

#if defined(_WIN32)

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>

namespace zorv_tool {

// Invalid sequences become U+FFFD, as the system does.
inline std::wstring Utf16FromUtf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n);
  return out;
}

// Unpaired surrogates (possible in NTFS names) become U+FFFD.
inline std::string Utf8FromUtf16(const std::wstring& text) {
  if (text.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                    0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr,
                      nullptr);
  return out;
}

// The absolute long form of `path` (relative to the current folder, with /
// or \, a drive, or \\server\share): the system normalises it once here,
// since it takes a \\?\ name as it is.
inline std::wstring LongPath(const std::string& path) {
  const std::wstring wide = Utf16FromUtf8(path);
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) return wide;
  DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return wide;
  std::wstring full(n, L'\0');
  n = GetFullPathNameW(wide.c_str(), n, &full[0], nullptr);
  full.resize(n);
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace zorv_tool

#endif  // _WIN32
#endif  // ZORV_READERS_PLATFORM_WIDE_PATH_H
