// Turns the command line's files and folders into the list of images to
// measure, in a fixed order.
#ifndef ZORV_TOOLS_CLI_INPUT_LIST_H
#define ZORV_TOOLS_CLI_INPUT_LIST_H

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

// What a folder walk left out, by reason ("no image extension (.jpg)", ...),
// for the closing summary.
struct SkipCounts {
  std::map<std::string, std::size_t> byReason;
  std::size_t Total() const;
};

// Files are kept as given, whatever their name (a file that is not a regular
// file becomes an error row); a folder contributes its regular image files
// (by extension), sorted by name, and when recursive those of its sub-folders
// too.
std::vector<InputItem> ExpandInputs(const std::vector<std::string>& paths,
                                    const WalkOptions& options, SkipCounts& skipped);

// True when the path's extension (in any case) is one a folder walk reads
// (formats/image_extensions.h).
bool HasImageExtension(const std::string& path);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_INPUT_LIST_H
