// Reading a whole file named in UTF-8, one implementation per system
// (file_bytes_posix.cpp, file_bytes_windows.cpp).
#ifndef ZORV_READERS_PLATFORM_FILE_BYTES_H
#define ZORV_READERS_PLATFORM_FILE_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

#include "formats/readers.h"

namespace zorv_tool {

// Reads the regular file `path` (UTF-8) into `bytes`. Anything else (a
// folder, FIFO, device, socket) is refused with its kind as the reason,
// without waiting for a writer. A file longer than `cap` bytes, or one that
// grows past it while read, is not read: `oversize` becomes a size above
// `cap` (it stays 0 otherwise), and the caller gives the reason.
// Reasons of the system are SystemErrorReason's (platform/file_system.h).
DecodeStatus ReadRegularFile(const std::string& path, std::uint64_t cap,
                             std::vector<std::uint8_t>& bytes, std::uint64_t& oversize);

}  // namespace zorv_tool

#endif  // ZORV_READERS_PLATFORM_FILE_BYTES_H
