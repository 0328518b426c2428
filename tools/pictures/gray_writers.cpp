#include "pictures/gray_writers.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/system.h"
#include "zorv.h"

namespace zorv_tool {

bool WritePgmTo(std::FILE* f, const Picture& picture) {
  const bool header = std::fprintf(f, "P5\n%d %d\n255\n", picture.width, picture.height) > 0;
  return header &&
         std::fwrite(picture.gray.data(), 1, picture.gray.size(), f) == picture.gray.size();
}

bool WritePgm(const std::string& path, const Picture& picture, std::string& error) {
  std::FILE* f = OpenFile(path, "wb");
  if (!f) {
    error = std::strerror(errno);
    return false;
  }
  const bool wrote = WritePgmTo(f, picture);
  const bool closed = std::fclose(f) == 0;
  if (!wrote || !closed) {
    error = "write error";
    return false;
  }
  return true;
}

bool WriteBmp(const std::string& path, const Picture& picture, std::string& error) {
  const PixelBuffer buffer = ToBuffer(picture, RowOrder::kBottomUp);
  // A bottom-up buffer is already in BMP row order: no flip.
  SaveBitmap(buffer.data(), path.c_str(), 0, buffer.width, buffer.height);
  // SaveBitmap reports nothing; the file system tells whether it wrote.
  std::error_code ec;
  const auto size = std::filesystem::file_size(std::filesystem::u8path(path), ec);
  const auto expected = 1078u + buffer.bytes.size();
  if (ec || size != expected) {
    error = ec ? "cannot write " + path : "short write";
    return false;
  }
  return true;
}

bool WritePictureFile(const std::string& path, const Picture& picture, std::string& error) {
  std::string ext = std::filesystem::u8path(path).extension().u8string();
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".pgm") return WritePgm(path, picture, error);
  if (ext == ".png") return WriteGrayPng(path, picture, error);
  if (ext == ".bmp") return WriteBmp(path, picture, error);
  error = "unknown output format '" + ext + "' (use .pgm, .png or .bmp)";
  return false;
}

}  // namespace zorv_tool
