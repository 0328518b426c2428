#include "tool/temp_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace zorv_tool_test {

namespace {

// Removes every folder TempFolder made once all tests have run.
class TempFolders : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ec;
    for (const auto& dir : made) std::filesystem::remove_all(dir, ec);
  }
  std::vector<std::filesystem::path> made;
};

TempFolders* const kTempFolders =
    static_cast<TempFolders*>(::testing::AddGlobalTestEnvironment(new TempFolders));

}  // namespace

std::string TempFolder(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("zorv-tool-test-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  kTempFolders->made.push_back(dir);
  return dir.string();
}

}  // namespace zorv_tool_test
