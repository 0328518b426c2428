#include "cli/input_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "files/image_extensions.h"

namespace zorv_tool {

namespace fs = std::filesystem;

namespace {

std::string LowerExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// "a FIFO", "a socket", ... for the reasons of files that are not read.
std::string KindOf(fs::file_type type) {
  switch (type) {
    case fs::file_type::fifo:
      return "a FIFO";
    case fs::file_type::socket:
      return "a socket";
    case fs::file_type::block:
      return "a block device";
    case fs::file_type::character:
      return "a character device";
    default:
      return "not a regular file";
  }
}

struct Walker {
  const WalkOptions& options;
  SkipCounts& skipped;
  std::vector<InputItem>& out;
  std::set<std::pair<std::uintmax_t, std::uintmax_t>> visited;  // device, inode

  // False when the folder was seen before (a loop through links).
  bool FirstVisit(const fs::path& folder) {
    struct stat st {};
    if (stat(folder.c_str(), &st) != 0) return true;
    return visited
        .insert({static_cast<std::uintmax_t>(st.st_dev), static_cast<std::uintmax_t>(st.st_ino)})
        .second;
  }

  void Skip(const std::string& reason) { ++skipped.byReason[reason]; }

  void Folder(const fs::path& folder) {
    if (!FirstVisit(folder)) {
      Skip("folder already visited (a link loop)");
      return;
    }
    std::vector<std::string> files;
    std::vector<fs::path> folders;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
      std::error_code typeError;
      const bool link = it->is_symlink(typeError);
      const fs::file_status target = it->status(typeError);  // follows links
      if (fs::is_directory(target)) {
        if (!options.recursive) {
          Skip("folder (use -r)");
        } else if (link && !options.followLinks) {
          Skip("link to a folder (use --follow-links)");
        } else {
          folders.push_back(it->path());
        }
      } else if (!HasImageExtension(it->path().string())) {
        const std::string ext = LowerExtension(it->path().string());
        Skip(ext.empty() ? "no extension" : "extension " + ext + " not read");
      } else if (!fs::is_regular_file(target)) {
        Skip(fs::exists(target) ? KindOf(target.type()) : "broken link");
      } else {
        files.push_back(it->path().string());
      }
    }
    if (ec) {
      out.push_back(InputItem{folder.string(), ec.message()});
      return;
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (auto& f : files) out.push_back(InputItem{f, {}});
    for (auto& d : folders) Folder(d);
  }
};

// Why a named path cannot be looked at: a link loop or a folder that may not
// be searched says so, rather than passing for a missing file.
std::string MissingReason(const std::error_code& ec) {
  if (!ec || ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory)
    return "no such file or folder";
  if (ec == std::errc::too_many_symbolic_link_levels) return "too many levels of symbolic links";
  std::string text = ec.message();
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

std::size_t SkipCounts::Total() const {
  std::size_t n = 0;
  for (const auto& entry : byReason) n += entry.second;
  return n;
}

bool HasImageExtension(const std::string& path) {
  return IsImageExtension(LowerExtension(path));
}

std::vector<InputItem> ExpandInputs(const std::vector<std::string>& paths,
                                    const WalkOptions& options, SkipCounts& skipped) {
  std::vector<InputItem> out;
  for (const auto& p : paths) {
    std::error_code ec;
    const auto status = fs::status(p, ec);
    if (ec || !fs::exists(status)) {
      out.push_back(InputItem{p, MissingReason(ec)});
    } else if (fs::is_directory(status)) {
      Walker walker{options, skipped, out, {}};
      walker.Folder(p);
    } else if (!fs::is_regular_file(status)) {
      out.push_back(InputItem{p, KindOf(status.type()) + ", not an image file"});
    } else {
      out.push_back(InputItem{p, {}});
    }
  }
  return out;
}

}  // namespace zorv_tool
