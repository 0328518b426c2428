// The Windows side: wide API throughout, names of any length (\\?\), and the
// console written in UTF-16.
#include "platform/wide_path.h"  // windows.h first

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <atomic>
#include <cstdio>
#include <iostream>
#include <streambuf>

#include "platform/system.h"

namespace zorv_tool {

std::vector<std::string> CommandLineWords(int argc, char** argv) {
  int n = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &n);
  if (!wide) return std::vector<std::string>(argv, argv + argc);
  std::vector<std::string> words;
  for (int i = 0; i < n; ++i) words.push_back(Utf8FromUtf16(wide[i]));
  LocalFree(wide);
  return words;
}

namespace {

bool IsConsole(HANDLE h) {
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && GetConsoleMode(h, &mode) != 0;
}

// Length of the longest prefix of `text` that ends on a whole UTF-8 sequence.
std::size_t WholeSequences(const std::string& text) {
  std::size_t end = text.size();
  for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const unsigned char c = static_cast<unsigned char>(text[text.size() - back]);
    if ((c & 0xC0) == 0x80) continue;  // a continuation byte
    const std::size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    if (need > back) end = text.size() - back;
    break;
  }
  return end;
}

// A stream buffer that writes UTF-8 text to a console as UTF-16.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return sync() == 0 ? 0 : c;
    pending_ += traits_type::to_char_type(c);
    if (pending_.back() == '\n' || pending_.size() >= 4096) Flush();
    return c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    if (pending_.find('\n') != std::string::npos || pending_.size() >= 4096) Flush();
    return n;
  }
  int sync() override { return Flush() ? 0 : -1; }

 private:
  bool Flush() {
    const std::size_t whole = WholeSequences(pending_);
    const std::wstring text = Utf16FromUtf8(pending_.substr(0, whole));
    pending_.erase(0, whole);
    for (std::size_t done = 0; done < text.size();) {
      DWORD wrote = 0;
      const DWORD n = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
      if (!WriteConsoleW(console_, text.data() + done, n, &wrote, nullptr) || wrote == 0)
        return false;
      done += wrote;
    }
    return true;
  }

  HANDLE console_;
  std::string pending_;
};

}  // namespace

void SetUpStandardStreams() {
  _setmode(_fileno(stdout), _O_BINARY);
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  // Never freed: the streams flush through them until the very end.
  if (IsConsole(out)) {
    std::cout.flush();
    std::cout.rdbuf(new ConsoleBuffer(out));
  }
  if (IsConsole(err)) {
    std::cerr.flush();
    std::cerr.rdbuf(new ConsoleBuffer(err));
  }
}

bool StandardErrorIsTerminal() {
  return IsConsole(GetStdHandle(STD_ERROR_HANDLE));
}

bool StandardOutputIsTerminal() {
  return IsConsole(GetStdHandle(STD_OUTPUT_HANDLE));
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
  return _wfopen(LongPath(path).c_str(), Utf16FromUtf8(mode).c_str());
}

namespace {

std::atomic<bool> interrupted{false};

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  // The first one asks the tool to stop; a second one ends the process.
  return interrupted.exchange(true) ? FALSE : TRUE;
}

}  // namespace

void WatchForInterrupt() {
  SetConsoleCtrlHandler(OnControl, TRUE);
}

std::atomic<bool>& InterruptFlag() {
  return interrupted;
}

int InterruptExitStatus() {
  return 130;  // 128 + SIGINT, as on POSIX
}

}  // namespace zorv_tool
