#include "cli/input_list.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace zorv_tool {

namespace fs = std::filesystem;

bool HasImageExtension(const std::string& path) {
  std::string ext = fs::path(path).extension().string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* known : {".pgm", ".pnm", ".ppm", ".bmp", ".png", ".tif", ".tiff"})
    if (ext == known) return true;
  return false;
}

namespace {

void AddFolder(const fs::path& folder, bool recursive, std::vector<InputItem>& out) {
  std::vector<std::string> files;
  std::vector<fs::path> folders;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (it->is_directory(typeError)) {
      if (recursive) folders.push_back(it->path());
    } else if (HasImageExtension(it->path().string())) {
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
  for (auto& d : folders) AddFolder(d, recursive, out);
}

}  // namespace

std::vector<InputItem> ExpandInputs(const std::vector<std::string>& paths, bool recursive) {
  std::vector<InputItem> out;
  for (const auto& p : paths) {
    std::error_code ec;
    const auto status = fs::status(p, ec);
    if (ec || !fs::exists(status)) {
      out.push_back(InputItem{p, "no such file or folder"});
    } else if (fs::is_directory(status)) {
      AddFolder(p, recursive, out);
    } else {
      out.push_back(InputItem{p, {}});
    }
  }
  return out;
}

}  // namespace zorv_tool
