# Installs the header, the library with its SONAME links, a CMake package
# (find_package(Zorv 3) gives Zorv::zorv) and a pkg-config file. Components:
# Runtime (the library and its SONAME link), Development (the rest).
include(CMakePackageConfigHelpers)

install(TARGETS zorv EXPORT ZorvTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)

set(ZORV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Zorv)
install(EXPORT ZorvTargets NAMESPACE Zorv:: DESTINATION ${ZORV_CMAKE_DIR} COMPONENT Development)

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/ZorvConfig.cmake.in
  ${PROJECT_BINARY_DIR}/ZorvConfig.cmake INSTALL_DESTINATION ${ZORV_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZorvConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZorvConfig.cmake ${PROJECT_BINARY_DIR}/ZorvConfigVersion.cmake
  DESTINATION ${ZORV_CMAKE_DIR} COMPONENT Development)

# pkg-config paths are relative to the .pc file so the tree can be relocated
# (and installed with `cmake --install --prefix`); a system package, whose
# prefix is fixed, turns that off for plain paths.
option(ZORV_PC_RELOCATABLE "pkg-config files find the prefix from their own folder" ON)
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}" OR NOT ZORV_PC_RELOCATABLE)
  set(ZORV_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH ZORV_PC_UP "/root/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/root")
  string(REGEX REPLACE "/$" "" ZORV_PC_UP "${ZORV_PC_UP}")
  set(ZORV_PC_PREFIX "\${pcfiledir}/${ZORV_PC_UP}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(ZORV_PC_LIBDIR "${CMAKE_INSTALL_LIBDIR}")
else()
  set(ZORV_PC_LIBDIR "\${prefix}/${CMAKE_INSTALL_LIBDIR}")
endif()
if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
  set(ZORV_PC_INCLUDEDIR "${CMAKE_INSTALL_INCLUDEDIR}")
else()
  set(ZORV_PC_INCLUDEDIR "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/zorv.pc.in ${PROJECT_BINARY_DIR}/zorv.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zorv.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT Development)

# The readers library (readers/CMakeLists.txt calls this once zorv_io
# exists): its header and module, the CMake package's component `io`
# (find_package(Zorv 3 COMPONENTS io) gives Zorv::zorv_io) and zorv_io.pc.
# Components: IoRuntime (the module and its SONAME link), Development.
function(zorv_install_io target)
  install(TARGETS ${target} EXPORT ZorvIoTargets
    RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT IoRuntime
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT IoRuntime NAMELINK_COMPONENT Development
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
    PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)
  install(EXPORT ZorvIoTargets NAMESPACE Zorv:: DESTINATION ${ZORV_CMAKE_DIR} COMPONENT Development)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/zorv_io.pc.in ${PROJECT_BINARY_DIR}/zorv_io.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/zorv_io.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
    COMPONENT Development)
endfunction()
