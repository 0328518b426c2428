// write_io_fixtures DIR WIDTH HEIGHT [without-jpeg2000]: writes the files of
// IoFixtureFiles into DIR (created), for the C hosts that run zorv_io under
// a replaced allocator.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "reliability/io_fixture_files.h"

int main(int argc, char** argv) {
  const bool jpeg2000 = argc != 5 || std::string(argv[4]) != "without-jpeg2000";
  if (argc != 4 && (argc != 5 || jpeg2000)) {
    std::cerr << "usage: write_io_fixtures DIR WIDTH HEIGHT [without-jpeg2000]\n";
    return 2;
  }
  const std::string dir = argv[1];
  try {
    std::filesystem::create_directories(dir);
    for (const zorv_io_test::NamedFile& f :
         zorv_io_test::IoFixtureFiles(std::atoi(argv[2]), std::atoi(argv[3]), dir, jpeg2000))
      zorv_tool_test::WriteFile(dir + "/" + f.name, f.bytes);
  } catch (const std::exception& e) {
    std::cerr << "write_io_fixtures: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
