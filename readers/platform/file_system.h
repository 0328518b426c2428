// What a folder walk asks of the file system, one implementation per system
// (file_system_posix.cpp, file_system_windows.cpp), and the one wording of
// the system's errors in reasons. Every name is UTF-8; on Windows it goes to
// the wide API and may be longer than 260 characters.
#ifndef ZORV_READERS_PLATFORM_FILE_SYSTEM_H
#define ZORV_READERS_PLATFORM_FILE_SYSTEM_H

#include <cstdint>
#include <string>
#include <vector>

namespace zorv_tool {

// The kind of what a name leads to, after any symbolic link or junction, and
// whether the name itself is such a link.
enum class PathKind { kMissing, kFile, kFolder, kFifo, kSocket, kBlockDevice, kCharDevice, kOther };
struct PathInfo {
  PathKind kind = PathKind::kMissing;
  bool link = false;
  std::string reason;  // why a kMissing name could not be looked at
};
PathInfo InspectPath(const std::string& path);

// "a FIFO", "a socket", ...: what a special file is, in reasons.
std::string KindName(PathKind kind);
// "a FIFO, not an image file": why a special file is not read.
std::string NotAnImageFile(PathKind kind);

// A name in a folder, joined to the folder's name with the system's
// separator, and its kind when the listing itself tells it for certain (a
// file or folder that is not a link); else `known` is false and the kind
// takes InspectPath.
struct FolderEntry {
  std::string path;
  PathKind kind = PathKind::kMissing;
  bool known = false;
};

// The entries of a folder (without . and ..); false with the reason when it
// cannot be listed.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error);

// The identity of the folder a name leads to (device or volume, and file
// number), so that a walk visits each folder once; false when unknown.
bool FolderIdentity(const std::string& folder, std::uint64_t& device, std::uint64_t& file);

// The reason for a system error (errno; on Windows a GetLastError code), the
// same words on every system and in every locale: "no such file or folder",
// "permission denied", "too many levels of symbolic links", ..., else
// "cannot open (error N)".
std::string SystemErrorReason(long code);

}  // namespace zorv_tool

#endif  // ZORV_READERS_PLATFORM_FILE_SYSTEM_H
