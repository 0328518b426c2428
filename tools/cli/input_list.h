// Turns the command line's files and folders into the list of images to
// measure, in a fixed order.
#ifndef ZORV_TOOLS_CLI_INPUT_LIST_H
#define ZORV_TOOLS_CLI_INPUT_LIST_H

#include <string>
#include <vector>

namespace zorv_tool {

struct InputItem {
  std::string path;
  std::string error;  // set when the path cannot be used at all
};

// Files are kept as given, whatever their name; a folder contributes its
// image files (by extension), sorted by name, and with `recursive` those of
// its sub-folders too.
std::vector<InputItem> ExpandInputs(const std::vector<std::string>& paths, bool recursive);

bool HasImageExtension(const std::string& path);

}  // namespace zorv_tool

#endif  // ZORV_TOOLS_CLI_INPUT_LIST_H
