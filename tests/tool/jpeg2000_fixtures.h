// JPEG 2000 files written by OpenJPEG's own encoder, so that the reader is
// tested on what a real writer makes rather than on hand-made bytes.
#ifndef ZORV_TESTS_TOOL_JPEG2000_FIXTURES_H
#define ZORV_TESTS_TOOL_JPEG2000_FIXTURES_H

#include <cstdint>
#include <vector>

namespace zorv_tool_test {

// A bare codestream of a white 8-bit gray picture, losslessly coded in one
// tile (10000 x 10000 takes 434 bytes); empty when built without OpenJPEG.
std::vector<std::uint8_t> WhiteJpeg2000(int width, int height);

}  // namespace zorv_tool_test

#endif  // ZORV_TESTS_TOOL_JPEG2000_FIXTURES_H
