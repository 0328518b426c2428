# What a Windows developer installs: bin/ (zorv.exe, Zorv.dll), include/,
# lib/ with the MinGW import library, the MSVC import library made from the
# generated .def and the .def itself, the CMake package, the licences of the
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

# Zorv.lib for MSVC (link.exe, lld-link): a short-import library from the
# same export list as the DLL; cdecl names, so the i386 one decorates them
# with the leading underscore MSVC expects.
find_program(ZORV_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 llvm-dlltool-15)
set(zorv_def ${PROJECT_BINARY_DIR}/zorv_module/zorv.def)
if(ZORV_DLLTOOL)
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/Zorv.lib
    COMMAND ${ZORV_DLLTOOL} -m ${zorv_dlltool_machine} -d ${zorv_def}
            -l ${PROJECT_BINARY_DIR}/Zorv.lib
    DEPENDS ${zorv_def}
    COMMENT "MSVC import library Zorv.lib")
  add_custom_target(zorv_msvc_import_library ALL DEPENDS ${PROJECT_BINARY_DIR}/Zorv.lib)
  install(FILES ${PROJECT_BINARY_DIR}/Zorv.lib DESTINATION ${CMAKE_INSTALL_LIBDIR})
else()
  message(WARNING "llvm-dlltool not found (Debian package llvm): no MSVC import library")
endif()
install(FILES ${zorv_def} DESTINATION ${CMAKE_INSTALL_LIBDIR} RENAME Zorv.def)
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
