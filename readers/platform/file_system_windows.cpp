// The Windows side: wide API throughout, names of any length (\\?\).
#include "platform/wide_path.h"  // windows.h first

#include "platform/file_system.h"

namespace zorv_tool {

namespace {

// Owns one handle to what a name leads to. Access 0 asks for attributes only, full sharing keeps
// others' use of the file undisturbed, and backup semantics are what let a folder be opened. The
// open can fail, so callers compare h with INVALID_HANDLE_VALUE first; copying is deleted so that
// the handle is closed once.
struct Handle {
  HANDLE h;
  explicit Handle(const std::wstring& path)
      : h(CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
  ~Handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
};

// Call it straight after the failed call, since a later API call may overwrite the thread's last
// error.
std::string LastErrorReason() {
  return SystemErrorReason(static_cast<long>(GetLastError()));
}

}  // namespace

PathInfo InspectPath(const std::string& path) {
  PathInfo info;
  const std::wstring name = LongPath(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    info.reason = LastErrorReason();
    return info;
  }
  if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
    // Symbolic links and junctions lead elsewhere; other reparse points
    // (cloud placeholders, deduplicated files) are the files themselves.
    WIN32_FIND_DATAW data{};
    // The find data carries the reparse tag in dwReserved0, which the attributes alone do not
    // give. If the lookup fails, link stays false and the name is treated as the file itself.
    const HANDLE find =
        FindFirstFileExW(name.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find != INVALID_HANDLE_VALUE) {
      FindClose(find);
      info.link = data.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                  data.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT;
    }
  }
  // What the name leads to. Opening asks for no access, so that it reads
  // nothing and waits for nobody.
  const Handle target(name);
  // The name exists, but its target would not open. Behind a link that means kMissing with the
  // reason; otherwise, as with a file that denies access, the kind still comes from the attributes
  // read above.
  if (target.h == INVALID_HANDLE_VALUE) {
    if (info.link) {  // a broken link, or a loop of links
      info.reason = LastErrorReason();
      return info;
    }
    info.kind = attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::kFolder : PathKind::kFile;
    return info;
  }
  switch (GetFileType(target.h)) {
    case FILE_TYPE_PIPE:
      info.kind = PathKind::kFifo;
      return info;
    case FILE_TYPE_CHAR:
      info.kind = PathKind::kCharDevice;
      return info;
    case FILE_TYPE_DISK:
      break;
    default:
      info.kind = PathKind::kOther;
      return info;
  }
  BY_HANDLE_FILE_INFORMATION file{};
  // The handle has followed any link, so its attributes describe the target; those of the name
  // itself are only the fallback.
  const DWORD kind =
      GetFileInformationByHandle(target.h, &file) ? file.dwFileAttributes : attributes;
  info.kind = kind & FILE_ATTRIBUTE_DIRECTORY ? PathKind::kFolder : PathKind::kFile;
  return info;
}

// Appends to entries without clearing them, and a listing that breaks off midway returns false
// with the names found so far left in. Each entry keeps known false, so its kind has to come from
// InspectPath.
bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error) {
  WIN32_FIND_DATAW data{};
  const HANDLE find = FindFirstFileExW((LongPath(folder) + L"\\*").c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD code = GetLastError();
    if (code == ERROR_FILE_NOT_FOUND) return true;  // nothing in it, not even . and ..
    error = SystemErrorReason(static_cast<long>(code));
    return false;
  }
  const bool separated = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
  const std::string prefix = separated ? folder : folder + "\\";
  do {
    const std::wstring name = data.cFileName;
    // In a do-while, continue jumps to the FindNextFileW test, so skipping a name still moves on
    // to the next.
    if (name == L"." || name == L"..") continue;
    entries.push_back(FolderEntry{prefix + Utf8FromUtf16(name)});
  } while (FindNextFileW(find, &data));
  // Read before FindClose, which could replace the code. The loop ends the same way at the end of
  // the folder and on an error; only this code tells them apart.
  const DWORD code = GetLastError();
  FindClose(find);
  if (code != ERROR_NO_MORE_FILES) {
    error = SystemErrorReason(static_cast<long>(code));
    return false;
  }
  return true;
}

// Opening follows links, so a junction and the folder it leads to give the same pair. On failure
// both outputs are left untouched.
bool FolderIdentity(const std::string& folder, std::uint64_t& device, std::uint64_t& file) {
  const Handle target(LongPath(folder));
  BY_HANDLE_FILE_INFORMATION info{};
  if (target.h == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(target.h, &info))
    return false;
  device = info.dwVolumeSerialNumber;
  file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  return true;
}

// Several codes share one wording; a file that another process holds without sharing, for example,
// also reads as "permission denied".
std::string SystemErrorReason(long code) {
  switch (static_cast<DWORD>(code)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return "no such file or folder";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "permission denied";
    case ERROR_CANT_RESOLVE_FILENAME:
      return "too many levels of symbolic links";
    case ERROR_FILENAME_EXCED_RANGE:
      return "name too long";
    case ERROR_TOO_MANY_OPEN_FILES:
      return "too many open files";
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return "out of memory";
    default:
      return "cannot open (Windows error " + std::to_string(code) + ")";
  }
}

}  // namespace zorv_tool
