// One synthetic print written in every format zorv_io reads (the variants
// whose decoders hold different scratch), a multi-page TIFF and a
// transaction, for the tests of zorv_io's contract: failing allocations,
// threads and the memory bound.
#ifndef ZORV_TESTS_RELIABILITY_IO_FIXTURE_FILES_H
#define ZORV_TESTS_RELIABILITY_IO_FIXTURE_FILES_H

#include <string>
#include <vector>

#include "tool/fixtures.h"

namespace zorv_io_test {

struct NamedFile {
  std::string name;  // with the extension its format has
  zorv_tool_test::Bytes bytes;
};

// Files of width x height pictures (a transaction's records and the TIFF's
// further pages are smaller). Formats whose codec was left out of the build
// are missing, JPEG 2000 also without `jpeg2000`; `scratchDir` is an
// existing folder libtiff may write in.
std::vector<NamedFile> IoFixtureFiles(int width, int height, const std::string& scratchDir,
                                      bool jpeg2000 = true);

}  // namespace zorv_io_test

#endif  // ZORV_TESTS_RELIABILITY_IO_FIXTURE_FILES_H
