// ZORV_AVX512_BEGIN / ZORV_AVX512_END: as ZORV_AVX2_BEGIN / ZORV_AVX2_END
// (avx2_region.h), for AVX-512F. Its instructions include fused
// multiply-adds (clang also enables FMA with it); the library's
// -ffp-contract=off keeps every product and sum a separate operation.
#ifndef ZORV_FREQUENCY_FAST_AVX512_REGION_H
#define ZORV_FREQUENCY_FAST_AVX512_REGION_H

#if defined(__clang__)
#define ZORV_AVX512_BEGIN \
  _Pragma("clang attribute push(__attribute__((target(\"avx512f\"))), apply_to = function)")
#define ZORV_AVX512_END _Pragma("clang attribute pop")
#elif defined(__GNUC__)
#define ZORV_AVX512_BEGIN _Pragma("GCC push_options") _Pragma("GCC target(\"avx512f\")")
#define ZORV_AVX512_END _Pragma("GCC pop_options")
#else
#define ZORV_AVX512_BEGIN
#define ZORV_AVX512_END
#endif

#endif  // ZORV_FREQUENCY_FAST_AVX512_REGION_H
