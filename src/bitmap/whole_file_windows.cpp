// WholeFile on Windows: the new file is written under a hidden name in the
// folder of the old one and moved over it (replace, write-through) once
// flushed and closed.
//
// The old file is held open without sharing while its successor is written,
// so a second writer of the name cannot open it and writes nothing; a writer
// whose move meets a name held open by another, or a new name that another
// created first, removes its own file instead.
#include <windows.h>

#include <cstring>

#include "bitmap/whole_file.h"

namespace zorv {

namespace {

// Narrow names as the C runtime's file functions read them.
std::wstring Wide(const char* name) {
  const UINT page = AreFileApisANSI() ? CP_ACP : CP_OEMCP;
  const int n = MultiByteToWideChar(page, 0, name, -1, nullptr, 0);
  if (n <= 1) return std::wstring();
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(page, 0, name, -1, &out[0], n);
  out.resize(static_cast<std::size_t>(n - 1));
  return out;
}

HANDLE Handle(void* h) {
  return static_cast<HANDLE>(h);
}

}  // namespace

void WholeFile::Open(const char* fileName) noexcept {
  try {
    targetName_ = Wide(fileName);
    if (targetName_.empty()) return;
    const HANDLE target = CreateFileW(targetName_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (target != INVALID_HANDLE_VALUE) {
      target_ = target;
      if (GetFileType(target) != FILE_TYPE_DISK) {  // NUL, a console: written in place
        inPlace_ = opened_ = true;
        return;
      }
      replaces_ = true;
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
      return;
    }
    const std::size_t cut = targetName_.find_last_of(L"\\/:");
    const std::size_t folder = cut == std::wstring::npos ? 0 : cut + 1;
    const std::wstring base = targetName_.substr(folder, 200);
    for (DWORD attempt = 0; attempt < 100 && temp_ == nullptr; ++attempt) {
      LARGE_INTEGER now{};
      QueryPerformanceCounter(&now);
      unsigned long long bits = static_cast<unsigned long long>(now.QuadPart) ^
                                (static_cast<unsigned long long>(GetCurrentProcessId()) << 40) ^
                                (static_cast<unsigned long long>(GetCurrentThreadId()) << 20) ^
                                (static_cast<unsigned long long>(attempt) * 0x9e3779b97f4a7c15u);
      wchar_t hex[17];
      for (int i = 15; i >= 0; --i, bits >>= 4) hex[i] = L"0123456789abcdef"[bits & 15];
      hex[16] = L'\0';
      tempName_ = targetName_.substr(0, folder) + L"." + base + L"." + hex + L".tmp";
      const HANDLE temp = CreateFileW(tempName_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
      if (temp != INVALID_HANDLE_VALUE)
        temp_ = temp;
      else if (GetLastError() != ERROR_FILE_EXISTS)
        return Discard();
    }
    if (temp_ == nullptr) return Discard();
    tempMade_ = true;
    opened_ = true;
  } catch (...) {
    Discard();
  }
}

WholeFile::~WholeFile() {
  if (target_ != nullptr || temp_ != nullptr || tempMade_) {
    failed_ = true;
    Discard();
  }
}

void WholeFile::Fail() noexcept {
  if (!failed_) {
    failed_ = true;
    error_ = static_cast<int>(GetLastError());
  }
}

void WholeFile::Write(const std::uint8_t* p, std::size_t n) noexcept {
  if (!opened_ || (failed_ && !inPlace_)) return;
  const HANDLE h = Handle(inPlace_ ? target_ : temp_);
  constexpr std::size_t kChunk = std::size_t{1} << 30;
  while (n > 0) {
    DWORD done = 0;
    const DWORD ask = static_cast<DWORD>(n < kChunk ? n : kChunk);
    if (!WriteFile(h, p, ask, &done, nullptr) || done == 0) {
      if (done == 0) SetLastError(ERROR_DISK_FULL);
      return Fail();
    }
    p += done;
    n -= done;
  }
}

bool WholeFile::Commit() noexcept {
  if (!opened_) return false;
  if (inPlace_) {
    if (!CloseHandle(Handle(target_))) Fail();
    target_ = nullptr;
  } else {
    if (!failed_ && !FlushFileBuffers(Handle(temp_))) Fail();
    if (!CloseHandle(Handle(temp_))) Fail();
    temp_ = nullptr;
    // The old file must be closed before it can be replaced.
    if (target_ != nullptr) CloseHandle(Handle(target_));
    target_ = nullptr;
    if (!failed_) {
      const DWORD flags = (replaces_ ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH;
      if (MoveFileExW(tempName_.c_str(), targetName_.c_str(), flags))
        tempMade_ = false;
      else
        Fail();
    }
  }
  const bool ok = !failed_;
  Discard();
  return ok;
}

void WholeFile::Discard() noexcept {
  if (temp_ != nullptr) CloseHandle(Handle(temp_));
  if (tempMade_) DeleteFileW(tempName_.c_str());
  if (target_ != nullptr) CloseHandle(Handle(target_));
  temp_ = target_ = nullptr;
  tempMade_ = opened_ = false;
}

}  // namespace zorv
