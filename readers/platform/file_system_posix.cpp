#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <utility>

#include "platform/file_system.h"

namespace zorv_tool {

namespace {

PathKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::kFile;
  if (S_ISDIR(mode)) return PathKind::kFolder;
  if (S_ISFIFO(mode)) return PathKind::kFifo;
  if (S_ISSOCK(mode)) return PathKind::kSocket;
  if (S_ISBLK(mode)) return PathKind::kBlockDevice;
  if (S_ISCHR(mode)) return PathKind::kCharDevice;
  return PathKind::kOther;
}

}  // namespace

PathInfo InspectPath(const std::string& path) {
  PathInfo info;
  struct stat st {};
  // One call for a name that is not a link: a walk of a large collection
  // makes this call once a name, before any job starts.
  if (lstat(path.c_str(), &st) != 0) {
    info.reason = SystemErrorReason(errno);
    return info;
  }
  info.link = S_ISLNK(st.st_mode);
  if (info.link && stat(path.c_str(), &st) != 0) {  // follows links
    info.reason = SystemErrorReason(errno);
    return info;
  }
  info.kind = KindOf(st.st_mode);
  return info;
}

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    error = SystemErrorReason(errno);
    return false;
  }
  const std::string prefix = !folder.empty() && folder.back() == '/' ? folder : folder + "/";
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (!entry) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // The type from the listing spares a walk one stat a name; links and
    // file systems that do not fill it in are looked at by InspectPath.
    FolderEntry e{prefix + name};
    e.known = entry->d_type == DT_REG || entry->d_type == DT_DIR;
    if (e.known) e.kind = entry->d_type == DT_REG ? PathKind::kFile : PathKind::kFolder;
    entries.push_back(std::move(e));
  }
  const int failed = errno;
  closedir(dir);
  if (failed != 0) {
    error = SystemErrorReason(failed);
    return false;
  }
  return true;
}

bool FolderIdentity(const std::string& folder, std::uint64_t& device, std::uint64_t& file) {
  struct stat st {};
  if (stat(folder.c_str(), &st) != 0) return false;
  device = static_cast<std::uint64_t>(st.st_dev);
  file = static_cast<std::uint64_t>(st.st_ino);
  return true;
}

std::string SystemErrorReason(long code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return "no such file or folder";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ELOOP:
      return "too many levels of symbolic links";
    case EISDIR:
      return "a folder, not an image file";
    case ENAMETOOLONG:
      return "name too long";
    case EMFILE:
    case ENFILE:
      return "too many open files";
    case ENOMEM:
      return "out of memory";
    default:
      return "cannot open (error " + std::to_string(code) + ")";
  }
}

}  // namespace zorv_tool
