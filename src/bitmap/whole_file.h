// A file that appears under its name only once every byte of it is written:
// the bytes go to a new file beside it, which replaces the old one when it is
// whole and closed. A failed or short write or close leaves no new file and
// the old one as it was.
#ifndef ZORV_BITMAP_WHOLE_FILE_H
#define ZORV_BITMAP_WHOLE_FILE_H

#include <cstddef>
#include <cstdint>
#ifdef _WIN32
#include <string>
#endif

namespace zorv {

class WholeFile {
 public:
  // Nothing is created when the name cannot be written (a missing folder, no
  // permission, a FIFO or socket, a folder), or when another writer holds
  // the file: Opened() is then false. Devices such as /dev/null are written
  // in place.
  explicit WholeFile(const char* fileName) noexcept { Open(fileName); }
  // Without Commit, or after a failure, the new file is removed.
  ~WholeFile();
  WholeFile(const WholeFile&) = delete;
  WholeFile& operator=(const WholeFile&) = delete;

  bool Opened() const noexcept { return opened_; }
  // After a failed write the later ones do nothing (but on a device, which
  // is written as it comes).
  void Write(const std::uint8_t* p, std::size_t n) noexcept;
  // Flushes, closes and puts the file in place; false when any step failed,
  // and then no new file remains. On POSIX, errno then tells the first cause.
  bool Commit() noexcept;

 private:
  void Open(const char* fileName) noexcept;
  void Discard() noexcept;
  void Fail() noexcept;

  bool opened_ = false;
  bool failed_ = false;
  bool inPlace_ = false;   // a device: written directly
  bool replaces_ = false;  // an existing file is replaced, not a new name linked
  int error_ = 0;          // errno (or Windows error) of the first failure
#ifdef _WIN32
  void* target_ = nullptr;  // the file replaced, held unshared while the new one is written
  void* temp_ = nullptr;
  bool tempMade_ = false;
  std::wstring targetName_, tempName_;
#else
  // On the stack: a call asks the heap for nothing.
  static constexpr std::size_t kNameBytes = 4096 + 64;
  int target_ = -1;  // the file replaced (or the device), locked while written
  int temp_ = -1;
  int tempLock_ = -1;  // keeps the new file locked once its writing handle is closed
  bool tempMade_ = false;
  char targetName_[kNameBytes] = {};
  char tempName_[kNameBytes] = {};
#endif
};

}  // namespace zorv

#endif  // ZORV_BITMAP_WHOLE_FILE_H
