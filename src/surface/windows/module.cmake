# Windows pieces of the module: the entry point, the export list and the
# resources (version record generated from the project version, manifest).

function(zorv_add_module_resources target)
  if(NOT WIN32)
    return()
  endif()
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/zorv_module)

  # Four-part version for the record: major.minor.patch.tweak.
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(v "${PROJECT_VERSION_${part}}")
    if("${v}" STREQUAL "")
      set(v 0)
    endif()
    set(ZORV_VERSION_${part} ${v})
  endforeach()
  set(ZORV_VERSION_COMMAS
    "${ZORV_VERSION_MAJOR},${ZORV_VERSION_MINOR},${ZORV_VERSION_PATCH},${ZORV_VERSION_TWEAK}")
  set(ZORV_VERSION_DOTS
    "${ZORV_VERSION_MAJOR}.${ZORV_VERSION_MINOR}.${ZORV_VERSION_PATCH}.${ZORV_VERSION_TWEAK}")
  set(ZORV_MODULE_FILE_NAME "Zorv.dll")
  set(ZORV_MANIFEST_FILE ${out}/Zorv.manifest)

  # The export list of src/surface/CMakeLists.txt.
  list(JOIN ZORV_EXPORT_NAMES "\n  " ZORV_DEF_EXPORTS)
  configure_file(${here}/zorv.def.in ${out}/zorv.def @ONLY)
  configure_file(${here}/Zorv.manifest.in ${ZORV_MANIFEST_FILE} @ONLY)
  configure_file(${here}/zorv.rc.in ${out}/zorv.rc @ONLY)

  target_sources(${target} PRIVATE ${here}/dll_main.cpp ${out}/zorv.def ${out}/zorv.rc)
  set_property(SOURCE ${out}/zorv.rc APPEND PROPERTY OBJECT_DEPENDS ${ZORV_MANIFEST_FILE})
endfunction()
