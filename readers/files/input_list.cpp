/*
 * Expands the paths a user names into one ordered list of items, where an item with an error text
 * stands for a path that could not be used. Files go in directly, while each folder gets its own
 * Walker, which appends to the shared list and skip counts as it recurses. Within a folder the
 * sorted files come first, then each sub-folder in sorted order, so the result does not depend on
 * the listing order of the file system.
 */
#include "files/input_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <utility>

#include "files/image_extensions.h"
#include "platform/file_system.h"

namespace zorv_tool {

namespace fs = std::filesystem;

namespace {

std::string LowerExtension(const std::string& path) {
  std::string ext = fs::u8path(path).extension().u8string();
  // The cast to unsigned char is needed because tolower is undefined for negative values, which
  // UTF-8 bytes can be when char is signed.
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

struct Walker {
  const WalkOptions& options;
  SkipCounts& skipped;
  std::vector<InputItem>& out;
  std::set<std::pair<std::uint64_t, std::uint64_t>> visited;  // device, file number

  // False when the folder was seen before (a loop through links).
  bool FirstVisit(const std::string& folder) {
    std::uint64_t device = 0, file = 0;
    // A folder whose identity cannot be read counts as new, so it is still listed and any error
    // there is reported.
    if (!FolderIdentity(folder, device, file)) return true;
    return visited.insert({device, file}).second;
  }

  void Skip(const std::string& reason) { ++skipped.byReason[reason]; }

  void Folder(const std::string& folder) {
    if (!FirstVisit(folder)) {
      Skip("folder already visited (a link loop)");
      return;
    }
    std::vector<FolderEntry> entries;
    std::vector<std::string> files, folders;
    std::string error;
    if (!ListFolder(folder, entries, error)) {
      out.push_back(InputItem{folder, error});
      return;
    }
    for (const FolderEntry& listed : entries) {
      const std::string& entry = listed.path;
      PathInfo info;
      if (listed.known) {
        info.kind = listed.kind;
      } else {
        info = InspectPath(entry);  // the kind of what a link leads to
      }
      if (info.kind == PathKind::kFolder) {
        if (!options.recursive) {
          Skip("folder (use -r)");
        } else if (info.link && !options.followLinks) {
          Skip("link to a folder (use --follow-links)");
        } else {
          folders.push_back(entry);
        }
      } else if (!HasImageExtension(entry)) {
        const std::string ext = LowerExtension(entry);
        Skip(ext.empty() ? "no extension" : "extension " + ext + " not read");
      } else if (info.kind != PathKind::kFile) {
        Skip(info.kind == PathKind::kMissing ? "broken link" : KindName(info.kind));
      } else {
        files.push_back(entry);
      }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (auto& f : files) out.push_back(InputItem{f, {}});
    // Recursion waits until this folder's files are in the list, which keeps them ahead of those
    // of its sub-folders.
    for (auto& d : folders) Folder(d);
  }
};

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
    const PathInfo info = InspectPath(p);
    if (info.kind == PathKind::kMissing) {
      out.push_back(InputItem{p, info.reason.empty() ? "no such file or folder" : info.reason});
    } else if (info.kind == PathKind::kFolder) {
      // The visited set starts empty for each named folder, so a folder named twice is listed
      // twice.
      Walker walker{options, skipped, out, {}};
      walker.Folder(p);
    } else if (info.kind != PathKind::kFile) {
      out.push_back(InputItem{p, NotAnImageFile(info.kind)});
    } else {
      out.push_back(InputItem{p, {}});
    }
  }
  return out;
}

}  // namespace zorv_tool
