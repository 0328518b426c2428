# Export tables: RESULT NAME(PARAMETER TYPES) lines, `struct NAME SIZE`,
# `const NAME VALUE` and `stride WIDTH BYTES` lines (see src/surface/exports.txt).

# zorv_abi_names(TABLE OUT): the function names of TABLE, in its order.
function(zorv_abi_names table out)
  file(STRINGS "${table}" lines REGEX "^[^#].*\\(")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[^(]*[ *]([A-Za-z_][A-Za-z0-9_]*)\\(")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# zorv_abi_check_source(TABLE HEADER OUT): writes OUT, a C++ file that does
# not compile unless HEADER declares every function of TABLE with exactly its
# signature and has its structure sizes and constants, and that exits 1 when
# ZorvRowStride differs from a stride line.
function(zorv_abi_check_source table header out)
  file(STRINGS "${table}" lines REGEX "^[^#]")
  set(strides "")
  set(body "// Generated from ${table}.\n#include <cstddef>\n#include <type_traits>\n#include \"${header}\"\n\n")
  foreach(line IN LISTS lines)
    if(line MATCHES "^(.*[ *])([A-Za-z_][A-Za-z0-9_]*)\\((.*)\\)$")
      string(STRIP "${CMAKE_MATCH_1}" result)
      string(APPEND body "static_assert(std::is_same<decltype(&${CMAKE_MATCH_2}), "
        "${result} (*)(${CMAKE_MATCH_3})>::value, \"${CMAKE_MATCH_2}: ${line}\");\n")
    elseif(line MATCHES "^struct ([A-Za-z_0-9]+) ([0-9]+)$")
      string(APPEND body "static_assert(sizeof(${CMAKE_MATCH_1}) == ${CMAKE_MATCH_2}, "
        "\"size of ${CMAKE_MATCH_1}\");\n")
    elseif(line MATCHES "^const ([A-Za-z_0-9]+) (-?[0-9]+)$")
      string(APPEND body "static_assert(${CMAKE_MATCH_1} == ${CMAKE_MATCH_2}, \"${CMAKE_MATCH_1}\");\n")
    elseif(line MATCHES "^stride ([0-9]+) ([0-9]+)$")
      string(APPEND strides "  if (ZorvRowStride(${CMAKE_MATCH_1}) != ${CMAKE_MATCH_2}) return 1;\n")
    else()
      message(FATAL_ERROR "${table}: cannot read the line '${line}'")
    endif()
  endforeach()
  string(APPEND body "\nint main() {\n${strides}  return 0;\n}\n")
  file(GENERATE OUTPUT "${out}" CONTENT "${body}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${table}")
endfunction()

# The readers library's table, beside its sources.
set(ZORV_IO_EXPORT_TABLE ${PROJECT_SOURCE_DIR}/readers/zorv_io_exports.txt
  CACHE INTERNAL "Signatures of the readers library's exports")
