# The Python package zorv (python/zorv): pure Python over the shared library.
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

# zorv.__version__, from the one version of the project (the wheel's build
# takes this file too).
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/python/_version.py CONTENT
"# Generated from the project version; do not edit.
__version__ = \"@PROJECT_VERSION@\"
" @ONLY)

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
    PATTERN "_version.py" EXCLUDE)
  install(FILES ${PROJECT_BINARY_DIR}/python/_install_paths.py ${PROJECT_BINARY_DIR}/python/_version.py
    DESTINATION ${ZORV_PYTHON_DIR}/zorv COMPONENT Python)
endif()
