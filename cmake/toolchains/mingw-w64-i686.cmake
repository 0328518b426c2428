# Cross build of Zorv.dll for i686 Windows with MinGW-w64 (posix thread
# model). Everything but KERNEL32 and the C runtime is linked statically.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(ZORV_MINGW_TRIPLET i686-w64-mingw32)
# The results are defined in double precision: SSE2 arithmetic, never the
# x87's 80-bit intermediates. Windows gives 32-bit code a 4-byte aligned
# stack, so functions that spill SSE registers realign it themselves.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mincoming-stack-boundary=2")
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake)
