// Turns the files and folders a user names into the list of images to
// measure, in a fixed order: the one walk of the tool, the C interface and
// every language over it.
#ifndef ZORV_READERS_FILES_INPUT_LIST_H
#define ZORV_READERS_FILES_INPUT_LIST_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace zorv_tool {

struct InputItem {
  std::string path;
  std::string error;  // set when the path cannot be used at all
};

struct WalkOptions {
  bool recursive = false;
  // Descend into symbolic links to folders met while walking (each folder is
  // still visited once). Folders named on the command line are always read.
  bool followLinks = false;
};

// What a folder walk left out, by reason ("extension .gif not read", "a
// FIFO", ...), in byte order of the reasons, for the closing summary.
struct SkipCounts {
  std::map<std::string, std::size_t> byReason;
  std::size_t Total() const;
};

// Files are kept as given, whatever their name (one that is missing or not a
// regular file becomes an error row, and a special file is never opened); a
// folder contributes its regular image files (by extension), sorted by name,
// and when recursive those of its sub-folders too; a folder that cannot be
// listed is an error row.
std::vector<InputItem> ExpandInputs(const std::vector<std::string>& paths,
                                    const WalkOptions& options, SkipCounts& skipped);

// True when the path's extension (in any case) is one a folder walk reads
// (files/image_extensions.h).
bool HasImageExtension(const std::string& path);

}  // namespace zorv_tool

#endif  // ZORV_READERS_FILES_INPUT_LIST_H
