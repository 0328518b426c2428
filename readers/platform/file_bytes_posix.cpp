#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_bytes.h"
#include "platform/file_system.h"

namespace zorv_tool {

DecodeStatus ReadRegularFile(const std::string& path, std::uint64_t cap,
                             std::vector<std::uint8_t>& bytes, std::uint64_t& oversize) {
  oversize = 0;
  // Non-blocking, so that opening a FIFO without a writer returns at once;
  // only regular files are read.
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return DecodeStatus::Fail(SystemErrorReason(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return DecodeStatus::Fail(NotAnImageFile(S_ISFIFO(st.st_mode)   ? PathKind::kFifo
                                             : S_ISCHR(st.st_mode)  ? PathKind::kCharDevice
                                             : S_ISBLK(st.st_mode)  ? PathKind::kBlockDevice
                                             : S_ISSOCK(st.st_mode) ? PathKind::kSocket
                                                                    : PathKind::kOther));
  }
  // A larger file than any picture within the limit takes is refused before
  // it is read.
  if (static_cast<std::uint64_t>(st.st_size) > cap) {
    close(fd);
    oversize = static_cast<std::uint64_t>(st.st_size);
    return DecodeStatus::Fail("too large");
  }
  bytes.clear();
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t chunk[1 << 16];
  bool tooLarge = false, readError = false;
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) readError = true;
    if (got <= 0) break;
    if (bytes.size() + static_cast<std::size_t>(got) > cap) {  // grew while read
      tooLarge = true;
      break;
    }
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
  close(fd);
  if (tooLarge) {
    oversize = cap + 1;
    return DecodeStatus::Fail("too large");
  }
  if (readError) return DecodeStatus::Fail("read error");
  return DecodeStatus::Ok();
}

}  // namespace zorv_tool
