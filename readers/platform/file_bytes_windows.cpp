#include "platform/file_bytes.h"
#include "platform/file_system.h"
#include "platform/wide_path.h"

namespace zorv_tool {

namespace {

struct HandleCloser {
  HANDLE h;
  ~HandleCloser() { CloseHandle(h); }
};

}  // namespace

DecodeStatus ReadRegularFile(const std::string& path, std::uint64_t cap,
                             std::vector<std::uint8_t>& bytes, std::uint64_t& oversize) {
  oversize = 0;
  // Others may read, write or delete the file meanwhile, as on other
  // systems; a folder opens only with backup semantics, and is refused below.
  const HANDLE h = CreateFileW(
      LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE)
    return DecodeStatus::Fail(SystemErrorReason(static_cast<long>(GetLastError())));
  const HandleCloser closer{h};
  switch (GetFileType(h)) {
    case FILE_TYPE_DISK:
      break;
    case FILE_TYPE_PIPE:
      return DecodeStatus::Fail(NotAnImageFile(PathKind::kFifo));
    case FILE_TYPE_CHAR:
      return DecodeStatus::Fail(NotAnImageFile(PathKind::kCharDevice));
    default:
      return DecodeStatus::Fail("not a regular file");
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(h, &info))
    return DecodeStatus::Fail(SystemErrorReason(static_cast<long>(GetLastError())));
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
    return DecodeStatus::Fail("not a regular file");
  const std::uint64_t size =
      (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // A larger file than any picture within the limit takes is refused before
  // it is read.
  if (size > cap) {
    oversize = size;
    return DecodeStatus::Fail("too large");
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(size));
  std::uint8_t chunk[1 << 16];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) return DecodeStatus::Fail("read error");
    if (got == 0) break;
    if (bytes.size() + got > cap) {  // grew while read
      oversize = cap + 1;
      return DecodeStatus::Fail("too large");
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  return DecodeStatus::Ok();
}

}  // namespace zorv_tool
