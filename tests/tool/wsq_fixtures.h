// A small WSQ encoder for tests: forward transform over the decoder's
// subband layout, quantization, and Huffman coding with one fixed 8-bit code
// for every symbol. It writes the structure faithfully so that tests can
// build valid files and then break one rule at a time.
#ifndef ZORV_TESTS_TOOL_WSQ_FIXTURES_H
#define ZORV_TESTS_TOOL_WSQ_FIXTURES_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/gray_picture.h"

namespace zorv_tool_test {

struct WsqOptions {
  double binWidth = 2.0;               // Q of every coded subband
  double zeroFactor = 1.2;             // Z = zeroFactor * Q
  int uncodedFrom = 60;                // subbands from here on get Q = 0
  bool comment = true;                 // a COM segment after SOI
  int restartEvery = 0;                // symbols between restart markers, 0 = none
  std::vector<std::uint8_t> trailing;  // bytes after EOI
};

std::vector<std::uint8_t> EncodeWsq(const zorv_tool::Picture& picture, const WsqOptions& options);

// A flat picture of size x size: every bin width 0, so that no value is coded
// at all; with the three blocks (empty) an encoder writes, or with no block.
std::vector<std::uint8_t> FlatWsq(int size, bool blocks);

// Offset of the first FF xx marker (searched from `from`), or the size.
std::size_t FindMarker(const std::vector<std::uint8_t>& file, std::uint8_t second,
                       std::size_t from = 0);

}  // namespace zorv_tool_test

#endif  // ZORV_TESTS_TOOL_WSQ_FIXTURES_H
