# Included by ZorvConfig.cmake on Windows: an MSVC (or clang-cl) build links
# Zorv.lib and zorv_io.lib, a MinGW build the GNU import libraries the
# targets name.
foreach(_zorv_pair IN ITEMS "zorv;Zorv.lib" "zorv_io;zorv_io.lib")
  list(GET _zorv_pair 0 _zorv_target)
  list(GET _zorv_pair 1 _zorv_file)
  get_filename_component(_zorv_lib "${CMAKE_CURRENT_LIST_DIR}/../../${_zorv_file}" ABSOLUTE)
  if(MSVC AND TARGET Zorv::${_zorv_target} AND EXISTS "${_zorv_lib}")
    get_target_property(_zorv_configs Zorv::${_zorv_target} IMPORTED_CONFIGURATIONS)
    foreach(_zorv_config IN LISTS _zorv_configs)
      set_property(TARGET Zorv::${_zorv_target}
        PROPERTY IMPORTED_IMPLIB_${_zorv_config} "${_zorv_lib}")
    endforeach()
  endif()
endforeach()
unset(_zorv_pair)
unset(_zorv_target)
unset(_zorv_file)
unset(_zorv_lib)
unset(_zorv_configs)
unset(_zorv_config)
