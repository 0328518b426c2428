# The Python package zorv (python/zorv): pure Python over the shared libraries.
# The build stages it in build/<preset>/python with a generated module,
# _build.py (the version and the libraries' file names, and in the build tree
# the libraries' folders), so that PYTHONPATH=build/<preset>/python loads
# the libraries of that build.
# `cmake --install` puts it where Debian's python3 finds it for the prefix
# (lib/python3.X/dist-packages: /usr/local and /usr are both on its path),
# or under ZORV_PYTHON_DIR, with a record of where the library went so that
# the installed package loads the installed library.
option(ZORV_INSTALL_PYTHON "Install the Python package zorv" ON)

# Debian's interpreter first: it has python3-numpy and the other packages.
find_program(ZORV_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT ZORV_PYTHON3)
  find_program(ZORV_PYTHON3 NAMES python3)
endif()

set(zorv_python_default lib/python3/dist-packages)
if(ZORV_PYTHON3)
  execute_process(COMMAND ${ZORV_PYTHON3} -c "import sys; print('%d.%d' % sys.version_info[:2])"
    OUTPUT_VARIABLE zorv_python_version OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE zorv_python_rc ERROR_QUIET)
  if(zorv_python_rc EQUAL 0)
    set(zorv_python_default lib/python${zorv_python_version}/dist-packages)
  endif()
endif()
set(ZORV_PYTHON_DIR "${zorv_python_default}" CACHE STRING
  "Folder that receives the Python package zorv (relative to the install prefix, or absolute)")

if(ZORV_INSTALL_PYTHON AND NOT WIN32)
  # The library's folder relative to the installed package, so that the tree
  # may be installed with --prefix or moved as a whole.
  if(IS_ABSOLUTE "${ZORV_PYTHON_DIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(zorv_pkg "${ZORV_PYTHON_DIR}/zorv")
    set(zorv_lib "${CMAKE_INSTALL_LIBDIR}")
    if(NOT IS_ABSOLUTE "${zorv_pkg}")
      set(zorv_pkg "${CMAKE_INSTALL_PREFIX}/${zorv_pkg}")
    endif()
    if(NOT IS_ABSOLUTE "${zorv_lib}")
      set(zorv_lib "${CMAKE_INSTALL_PREFIX}/${zorv_lib}")
    endif()
    set(ZORV_PYTHON_LIBRARY_DIR "${zorv_lib}")
  else()
    file(RELATIVE_PATH ZORV_PYTHON_LIBRARY_DIR "/root/${ZORV_PYTHON_DIR}/zorv"
      "/root/${CMAKE_INSTALL_LIBDIR}")
  endif()
  # The same for the tool, which decodes WSQ and transactions for the package.
  if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
    set(ZORV_PYTHON_TOOL_DIR "${CMAKE_INSTALL_BINDIR}")
  elseif(IS_ABSOLUTE "${ZORV_PYTHON_DIR}" OR IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(ZORV_PYTHON_TOOL_DIR "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}")
  else()
    file(RELATIVE_PATH ZORV_PYTHON_TOOL_DIR "/root/${ZORV_PYTHON_DIR}/zorv"
      "/root/${CMAKE_INSTALL_BINDIR}")
  endif()
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/python/_install_paths.py CONTENT
"# Installed by cmake --install: the library's and the tool's folders,
# relative to this one.
LIBRARY_DIR = \"@ZORV_PYTHON_LIBRARY_DIR@\"
TOOL_DIR = \"@ZORV_PYTHON_TOOL_DIR@\"
" @ONLY)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/python/zorv DESTINATION ${ZORV_PYTHON_DIR}
    COMPONENT Python
    PATTERN "__pycache__" EXCLUDE
    PATTERN "*.pyc" EXCLUDE
    PATTERN "_install_paths.py" EXCLUDE
    PATTERN "_build.py" EXCLUDE)
  install(FILES ${PROJECT_BINARY_DIR}/python/_install_paths.py
    DESTINATION ${ZORV_PYTHON_DIR}/zorv COMPONENT Python)
endif()

# _build.py once every target is known (the readers library is defined after
# this file is included).
function(zorv_python_build_module)
  set(kinds zorv)
  if(TARGET zorv_io)
    list(APPEND kinds zorv_io)
  endif()
  set(files "")
  set(dirs "")
  foreach(kind IN LISTS kinds)
    if(WIN32)
      set(name "$<TARGET_FILE_NAME:${kind}>")
    else()
      set(name "$<TARGET_SONAME_FILE_NAME:${kind}>")
    endif()
    string(APPEND files "    \"${kind}\": [\"${name}\"],\n")
    string(APPEND dirs "    \"${kind}\": r\"$<TARGET_FILE_DIR:${kind}>\",\n")
  endforeach()
  set(head "# Written by CMake: the version and the libraries' file names.\n"
    "VERSION = \"${PROJECT_VERSION}\"\nLIBRARY_FILES = {\n${files}}\n")
  string(JOIN "" head ${head})
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/python-install/_build.py CONTENT "${head}")
  file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/python-stage/_build.py CONTENT
    "${head}# The build tree's libraries, for the package staged beside them.\nBUILD_LIBRARY_DIRS = {\n${dirs}}\n")
  add_custom_target(zorv_python ALL
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/python/zorv
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${PROJECT_SOURCE_DIR}/python/zorv
      ${PROJECT_BINARY_DIR}/python/zorv
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${PROJECT_BINARY_DIR}/python/zorv/__pycache__
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_BINARY_DIR}/python-stage/_build.py
      ${PROJECT_BINARY_DIR}/python/zorv/_build.py
    COMMENT "Staging the Python package in ${PROJECT_BINARY_DIR}/python"
    VERBATIM)
  add_dependencies(zorv_python ${kinds})
  if(ZORV_INSTALL_PYTHON AND NOT WIN32)
    install(FILES ${PROJECT_BINARY_DIR}/python-install/_build.py
      DESTINATION ${ZORV_PYTHON_DIR}/zorv COMPONENT Python)
  endif()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zorv_python_build_module)
