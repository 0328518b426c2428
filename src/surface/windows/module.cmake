# Windows pieces of the module: the entry point, the export list and the
# resources (version record generated from the project version, manifest).

# zorv_add_version_record(TARGET FILE_NAME DESCRIPTION): the version record
# (from the project version) and the manifest of one Windows module; the
# manifest of a program also declares long names and UTF-8 as its code page.
function(zorv_add_version_record target file_name description)
  if(NOT WIN32)
    return()
  endif()
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_module)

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
  set(ZORV_MODULE_FILE_NAME "${file_name}")
  set(ZORV_FILE_DESCRIPTION "${description}")
  get_filename_component(ZORV_ASSEMBLY_NAME "${file_name}" NAME_WE)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    set(ZORV_FILE_TYPE VFT_APP)
    set(ZORV_MANIFEST_ID 1)
    set(ZORV_MANIFEST_EXTRA [=[  <application xmlns="urn:schemas-microsoft-com:asm.v3">
    <windowsSettings>
      <longPathAware xmlns="http://schemas.microsoft.com/SMI/2016/WindowsSettings">true</longPathAware>
      <activeCodePage xmlns="http://schemas.microsoft.com/SMI/2019/WindowsSettings">UTF-8</activeCodePage>
    </windowsSettings>
  </application>
]=])
  else()
    set(ZORV_FILE_TYPE VFT_DLL)
    set(ZORV_MANIFEST_ID 2)
    set(ZORV_MANIFEST_EXTRA "")
  endif()
  set(ZORV_MANIFEST_FILE ${out}/${ZORV_ASSEMBLY_NAME}.manifest)
  configure_file(${here}/Zorv.manifest.in ${ZORV_MANIFEST_FILE} @ONLY)
  configure_file(${here}/zorv.rc.in ${out}/${ZORV_ASSEMBLY_NAME}.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/${ZORV_ASSEMBLY_NAME}.rc)
  set_property(SOURCE ${out}/${ZORV_ASSEMBLY_NAME}.rc APPEND PROPERTY OBJECT_DEPENDS
    ${ZORV_MANIFEST_FILE})
endfunction()

function(zorv_add_module_resources target)
  if(NOT WIN32)
    return()
  endif()
  set(here ${CMAKE_CURRENT_FUNCTION_LIST_DIR})
  set(out ${CMAKE_CURRENT_BINARY_DIR}/zorv_module)
  # The export list of src/surface/CMakeLists.txt.
  list(JOIN ZORV_EXPORT_NAMES "\n  " ZORV_DEF_EXPORTS)
  configure_file(${here}/zorv.def.in ${out}/zorv.def @ONLY)
  target_sources(${target} PRIVATE ${here}/dll_main.cpp ${out}/zorv.def)
  zorv_add_version_record(${target} Zorv.dll "Zorv for AES2510")
endfunction()
