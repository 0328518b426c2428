// Fresh folders for one test program, removed once all its tests have run.
#ifndef ZORV_TESTS_TOOL_TEMP_FOLDER_H
#define ZORV_TESTS_TOOL_TEMP_FOLDER_H

#include <string>

namespace zorv_tool_test {

// A fresh empty folder under the system's temporary folder.
std::string TempFolder(const std::string& name);

}  // namespace zorv_tool_test

#endif  // ZORV_TESTS_TOOL_TEMP_FOLDER_H
