# Debian packages, one per role, made by CPack from the install components:
#
#   libzorv3      Runtime      the library and its SONAME link
#   libzorv-io3   IoRuntime    the readers library (when it is built)
#   libzorv-dev   Development  headers, .so links, CMake package, .pc files
#   zorv          Tool         the command-line tool and its man page
#   python3-zorv  Python       the package under /usr/lib/python3/dist-packages
#
# Build them with packaging/debian/build-packages.sh (a Release build for the
# prefix /usr with Debian's build flags, then `cpack -G DEB` and lintian). Every
# version comes from project(); ZORV_DEB_REVISION is the Debian revision.
if(WIN32 OR CMAKE_CROSSCOMPILING OR NOT ZORV_BUILD_TOOLS)
  return()
endif()
# The files only a Debian package installs (copyright, changelog, lintian
# overrides, zorv(1) by help2man); the preset `debian` turns them on, so that
# other builds and installs neither need help2man nor get them.
option(ZORV_DEB_FILES "Build and install the files of the Debian packages" OFF)

set(ZORV_DEB_REVISION 1 CACHE STRING "Debian revision of the packages (VERSION-REVISION)")
set(ZORV_DEB_MAINTAINER "Zorv developers <dev@zorv.invalid>" CACHE STRING
  "Maintainer field of the Debian packages")
set(ZORV_DEB_VERSION "${PROJECT_VERSION}-${ZORV_DEB_REVISION}")
set(zorv_deb_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
set(zorv_deb_out ${PROJECT_BINARY_DIR}/packaging/debian)

# The components that become packages, in dependency order; the readers
# library joins when its target exists.
set(zorv_deb_components Runtime Development Tool Python)
set(ZORV_DEB_PACKAGE_Runtime libzorv3)
set(ZORV_DEB_PACKAGE_IoRuntime libzorv-io3)
set(ZORV_DEB_PACKAGE_Development libzorv-dev)
set(ZORV_DEB_PACKAGE_Tool zorv)
set(ZORV_DEB_PACKAGE_Python python3-zorv)
set(zorv_deb_libraries Runtime)
if(TARGET zorv_io)
  list(INSERT zorv_deb_components 1 IoRuntime)
  list(APPEND zorv_deb_libraries IoRuntime)
endif()

# Every package carries its copyright file and the Debian changelog.
configure_file(${zorv_deb_dir}/copyright ${zorv_deb_out}/copyright @ONLY)
configure_file(${zorv_deb_dir}/changelog.in ${zorv_deb_out}/changelog.Debian @ONLY)
if(ZORV_DEB_FILES)
  add_custom_command(OUTPUT ${zorv_deb_out}/changelog.Debian.gz
    COMMAND gzip -9nc changelog.Debian > changelog.Debian.gz
    DEPENDS ${zorv_deb_out}/changelog.Debian
    WORKING_DIRECTORY ${zorv_deb_out}
    COMMENT "Compressing the Debian changelog")
  set(zorv_deb_docs ${zorv_deb_out}/changelog.Debian.gz)
  foreach(component ${zorv_deb_components})
    set(package ${ZORV_DEB_PACKAGE_${component}})
    install(FILES ${zorv_deb_out}/copyright ${zorv_deb_out}/changelog.Debian.gz
      DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
    if(EXISTS ${zorv_deb_dir}/${package}.lintian-overrides)
      install(FILES ${zorv_deb_dir}/${package}.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
        RENAME ${package} COMPONENT ${component})
    endif()
  endforeach()

  # zorv(1) from the tool's usage texts (help2man, Debian's package).
  find_program(ZORV_HELP2MAN help2man REQUIRED)
  add_custom_command(OUTPUT ${zorv_deb_out}/zorv.1.gz
    COMMAND sh ${PROJECT_SOURCE_DIR}/packaging/man/zorv-manpage.sh $<TARGET_FILE:zorv-tool> zorv.1
    COMMAND gzip -9nf zorv.1
    DEPENDS zorv-tool ${PROJECT_SOURCE_DIR}/packaging/man/zorv-manpage.sh
    WORKING_DIRECTORY ${zorv_deb_out}
    COMMENT "Writing the zorv(1) man page from the usage texts")
  list(APPEND zorv_deb_docs ${zorv_deb_out}/zorv.1.gz)
  install(FILES ${zorv_deb_out}/zorv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Tool)
  add_custom_target(zorv_package_docs ALL DEPENDS ${zorv_deb_docs})
endif()

# The Python package byte-compiles on installation and cleans up on removal.
foreach(script postinst prerm)
  configure_file(${zorv_deb_dir}/python3-zorv.${script} ${zorv_deb_out}/python3-zorv/${script}
    COPYONLY)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorv)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Zorv developers")
set(CPACK_PACKAGE_CONTACT "${ZORV_DEB_MAINTAINER}")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL ${zorv_deb_components})
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZORV_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZORV_DEB_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Packages built from one source: the same Source field for all of them.
set(CPACK_DEBIAN_PACKAGE_SOURCE zorv)

# Each package's Description: its summary, then the text below it (CPack
# indents it). The project summary would otherwise be put in front of every
# component's; CPack leaves out exactly its own default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(zorv_deb_about "Zorv measures the quality of 8-bit grayscale fingerprint images with
exact integer and floating-point rules: the Otsu threshold, the covered
area, the centroid offset, the gray statistics of the finger and a
ring-energy score of the magnitude spectrum.")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzorv3)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The library's users learn of new versions through the ldconfig trigger.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${zorv_deb_dir}/triggers)
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION "quality measures for fingerprint images (library)
${zorv_deb_about}

This package holds the shared library libzorv.so.3, which exports the six
C functions PreZorv, Zorv1, Zorv2, Zorv3, Zorv4 and SaveBitmap.")

set(CPACK_DEBIAN_IORUNTIME_PACKAGE_NAME libzorv-io3)
set(CPACK_DEBIAN_IORUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_IORUNTIME_PACKAGE_CONTROL_EXTRA ${zorv_deb_dir}/triggers)
set(CPACK_DEBIAN_IORUNTIME_DESCRIPTION "quality measures for fingerprint images (readers library)
${zorv_deb_about}

This package holds the readers library libzorv_io.so.3: it decodes PGM,
BMP, PNG, TIFF, JPEG, JPEG 2000 and WSQ files and ANSI/NIST-ITL
transactions into pictures and measures them into the records that the
zorv tool writes.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzorv-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "quality measures for fingerprint images (development files)
${zorv_deb_about}

This package holds the C headers, the links to the shared libraries, the
CMake package (find_package(Zorv)) and the pkg-config files.")
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS ${zorv_deb_libraries})

set(CPACK_DEBIAN_TOOL_PACKAGE_NAME zorv)
set(CPACK_DEBIAN_TOOL_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_TOOL_DESCRIPTION "quality measures for fingerprint images (command-line tool)
${zorv_deb_about}

This package holds the zorv tool: it measures image files and folders into
a table, CSV or JSON, draws the spectrum and the row spans that a measure
saw, writes synthetic prints and runs a demonstration.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zorv)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3:any, python3-numpy")
# The tool draws the report's pictures; fsspec reads URLs in zorv.dask.
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS
  "zorv (= ${ZORV_DEB_VERSION}), python3-dask, python3-distributed, python3-pandas, python3-matplotlib")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS "python3-fsspec")
set(CPACK_DEBIAN_PYTHON_PACKAGE_CONTROL_EXTRA
  ${zorv_deb_out}/python3-zorv/postinst ${zorv_deb_out}/python3-zorv/prerm)
set(CPACK_DEBIAN_PYTHON_DESCRIPTION "quality measures for fingerprint images (Python 3)
${zorv_deb_about}

This package holds the Python 3 module zorv over the library (numpy arrays
in, the tool's rows out), its Dask batch (python3 -m zorv.dask) and the
HTML audit report (python3 -m zorv.report).")
# The package loads the libraries by ctypes: dpkg-shlibdeps does not see them.
set(CPACK_COMPONENT_PYTHON_DEPENDS ${zorv_deb_libraries})

include(CPack)
