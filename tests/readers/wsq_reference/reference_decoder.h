// The earlier WSQ decoder (scalar synthesis, byte-at-a-time Huffman
// decoding), kept beside the shipped one so that tests can compare their
// pixels file by file and the benchmarks their speed.
#ifndef ZORV_TESTS_READERS_WSQ_REFERENCE_REFERENCE_DECODER_H
#define ZORV_TESTS_READERS_WSQ_REFERENCE_REFERENCE_DECODER_H

#include <cstddef>
#include <cstdint>

#include "formats/readers.h"

namespace zorv_tool {

// DecodeWsq's contract, by the earlier code.
DecodeStatus DecodeWsqReference(const std::uint8_t* bytes, std::size_t size,
                                const ReadLimits& limits, Picture& out);

}  // namespace zorv_tool

#endif  // ZORV_TESTS_READERS_WSQ_REFERENCE_REFERENCE_DECODER_H
