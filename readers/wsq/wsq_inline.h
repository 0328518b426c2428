// Inlining that the WSQ decoder's hot paths rely on: the step of the
// Huffman loop, and the kernels' blocks, whose vectors must stay in
// registers. A vector in a local of its own (a by-reference result, a
// staging array) needs its full alignment on the stack, which some stacks do
// not give: the sanitizers' substitute frames, MinGW's 64-bit Windows
// frames.
#ifndef ZORV_READERS_WSQ_WSQ_INLINE_H
#define ZORV_READERS_WSQ_WSQ_INLINE_H

#if defined(__GNUC__)
#define ZORV_WSQ_INLINE inline __attribute__((always_inline))
#define ZORV_WSQ_INLINE_LAMBDA __attribute__((always_inline))
#elif defined(_MSC_VER)
#define ZORV_WSQ_INLINE __forceinline
#define ZORV_WSQ_INLINE_LAMBDA
#else
#define ZORV_WSQ_INLINE inline
#define ZORV_WSQ_INLINE_LAMBDA
#endif

#endif  // ZORV_READERS_WSQ_WSQ_INLINE_H
