# The Windows build's part of the tool's tests: the output formats and the
# synthetic prints in process (the cases that start the tool or use POSIX
# files, FIFOs and resource limits stay with the native build), and the
# conformance set through the emulator.
zorv_add_gtest(tool_test SOURCES output_test.cpp synth_test.cpp LIBS zorv_tool_test_support)

add_test(NAME tool_conformance
  COMMAND ${CMAKE_COMMAND}
    -DZORV=$<TARGET_FILE:zorv-tool>
    "-DZORV_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/conformance-work
    -P ${PROJECT_SOURCE_DIR}/tests/conformance/run_conformance.cmake)
