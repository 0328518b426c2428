# What a Windows developer installs: bin/ (zorv.exe, Zorv.dll, zorv_io.dll),
# include/, lib/ with the MinGW import libraries, the MSVC import libraries
# made from the generated .def files and the .def files themselves, the CMake package, the licences of the
# codecs the tool carries and a short README; CPack packs it as one ZIP per
# architecture, and scripts/make-windows-msi.sh makes the MSI from the same tree.
if(NOT WIN32)
  return()
endif()

if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(ZORV_WINDOWS_ARCH x64)
  set(zorv_dlltool_machine i386:x86-64)
else()
  set(ZORV_WINDOWS_ARCH x86)
  set(zorv_dlltool_machine i386)
endif()

# Zorv.lib and zorv_io.lib for MSVC (link.exe, lld-link): short-import
# libraries from the same export lists as the DLLs; cdecl names, so the i386
# ones decorate them with the leading underscore MSVC expects.
find_program(ZORV_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15)
if(NOT ZORV_DLLTOOL)
  message(WARNING "llvm-dlltool not found (Debian package llvm): no MSVC import libraries")
endif()
function(zorv_add_msvc_import_library name def)
  if(ZORV_DLLTOOL)
    add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${name}.lib
      COMMAND ${ZORV_DLLTOOL} -m ${zorv_dlltool_machine} -d ${def}
              -l ${PROJECT_BINARY_DIR}/${name}.lib
      DEPENDS ${def}
      COMMENT "MSVC import library ${name}.lib")
    add_custom_target(${name}_msvc_import_library ALL DEPENDS ${PROJECT_BINARY_DIR}/${name}.lib)
    install(FILES ${PROJECT_BINARY_DIR}/${name}.lib DESTINATION ${CMAKE_INSTALL_LIBDIR})
  endif()
  install(FILES ${def} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME ${name}.def)
endfunction()
zorv_add_msvc_import_library(Zorv ${PROJECT_BINARY_DIR}/zorv_module/zorv.def)
# (written when readers/ is configured)
if(ZORV_BUILD_IO)
  zorv_add_msvc_import_library(zorv_io ${PROJECT_BINARY_DIR}/readers/zorv_io_module/zorv_io.def)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/cmake/windows/ZorvPlatform.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/Zorv)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/windows/README.txt DESTINATION .)

# The codecs are linked into the tool statically: their licences go with it.
if(ZORV_MINGW_PREFIX)
  file(GLOB zorv_codec_licences ${ZORV_MINGW_PREFIX}/LICENSE.*)
  install(FILES ${zorv_codec_licences} ${ZORV_MINGW_PREFIX}/versions.txt
    DESTINATION licences)
endif()

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME Zorv)
set(CPACK_PACKAGE_VENDOR "Zorv developers")
set(CPACK_PACKAGE_FILE_NAME "Zorv-${PROJECT_VERSION}-windows-${ZORV_WINDOWS_ARCH}")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/package)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)
include(CPack)
