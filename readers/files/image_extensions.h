// The file name endings a folder is walked for: every reader adds its own
// here. A file named outright is read whatever its name, its format
// recognised by content.
#ifndef ZORV_READERS_FILES_IMAGE_EXTENSIONS_H
#define ZORV_READERS_FILES_IMAGE_EXTENSIONS_H

#include <string>

namespace zorv_tool {

// Lower case with the dot, comma-separated: ".pgm,.pnm,...".
const char* ImageExtensionList();

// True when `extension` (lower case, with the dot) is one of the list's.
bool IsImageExtension(const std::string& extension);

}  // namespace zorv_tool

#endif  // ZORV_READERS_FILES_IMAGE_EXTENSIONS_H
