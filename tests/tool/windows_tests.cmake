# The Windows build's part of the tool's tests: the readers, their fixtures
# and the output formats, in process (the cases that start the tool or use
# POSIX files, FIFOs and resource limits stay with the native build), and the
# conformance set through the emulator.
zorv_add_gtest(tool_test
  SOURCES fixtures.cpp readers_test.cpp lying_headers_test.cpp output_test.cpp synth_test.cpp
    wsq_fixtures.cpp wsq_test.cpp an2_fixtures.cpp
  LIBS zorv_toolkit PNG::PNG)
if(ZORV_TOOL_HAVE_TIFF)
  find_package(TIFF REQUIRED)
  include(${PROJECT_SOURCE_DIR}/readers/platform/static_codecs.cmake)
  target_link_libraries(tool_test PRIVATE TIFF::TIFF)
  target_compile_definitions(tool_test PRIVATE ZORV_TOOL_HAVE_TIFF=1)
endif()
target_compile_definitions(tool_test PRIVATE
  ZORV_TOOL_EXE="$<TARGET_FILE:zorv-tool>"
  ZORV_TOOL_LAUNCHER=""
  ZORV_PROJECT_VERSION="${PROJECT_VERSION}"
  ZORV_TEST_PYTHON="${ZORV_TEST_PYTHON}"
  ZORV_PILLOW_WRITER="${CMAKE_CURRENT_SOURCE_DIR}/write_pillow_images.py"
  ZORV_AN2_DIR="${ZORV_AN2_DIR}"
  ZORV_WSQ_DIR="${ZORV_WSQ_DIR}"
  ZORV_EXAMPLE_EXE="")
set_property(TEST tool_test APPEND PROPERTY ENVIRONMENT "ZORV_WSQ_DIR=${ZORV_WSQ_DIR}")

add_test(NAME tool_conformance
  COMMAND ${CMAKE_COMMAND}
    -DZORV=$<TARGET_FILE:zorv-tool>
    "-DZORV_EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}"
    -DWORK=${CMAKE_CURRENT_BINARY_DIR}/conformance-work
    -P ${PROJECT_SOURCE_DIR}/tests/conformance/run_conformance.cmake)
