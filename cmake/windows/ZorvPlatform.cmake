# Included by ZorvConfig.cmake on Windows: an MSVC (or clang-cl) build links
# Zorv.lib, a MinGW build the GNU import library the targets name.
if(MSVC AND TARGET Zorv::zorv AND EXISTS "${CMAKE_CURRENT_LIST_DIR}/../../Zorv.lib")
  get_filename_component(_zorv_lib "${CMAKE_CURRENT_LIST_DIR}/../../Zorv.lib" ABSOLUTE)
  get_target_property(_zorv_configs Zorv::zorv IMPORTED_CONFIGURATIONS)
  foreach(_zorv_config IN LISTS _zorv_configs)
    set_property(TARGET Zorv::zorv PROPERTY IMPORTED_IMPLIB_${_zorv_config} "${_zorv_lib}")
  endforeach()
  unset(_zorv_lib)
  unset(_zorv_configs)
  unset(_zorv_config)
endif()
