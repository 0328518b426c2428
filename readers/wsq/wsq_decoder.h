// DecodeWsq with its kernels named, so that tests can compare every
// instruction set's pixels on one processor.
#ifndef ZORV_READERS_WSQ_WSQ_DECODER_H
#define ZORV_READERS_WSQ_WSQ_DECODER_H

#include <cstddef>
#include <cstdint>

#include "formats/readers.h"
#include "surface/kernel_choice.h"

namespace zorv_tool {

// DecodeWsq by the kernels of `path` (the scalar ones where it is not available).
DecodeStatus DecodeWsqWith(const std::uint8_t* bytes, std::size_t size, const ReadLimits& limits,
                           Picture& out, zorv::SimdPath path);

}  // namespace zorv_tool

#endif  // ZORV_READERS_WSQ_WSQ_DECODER_H
