# Builds Zorv.Net.<version>.nupkg with `nuget pack`: the assembly under
# lib/netstandard2.0 (its Mono dllmap beside it), the native libraries under
# runtimes/<rid>/native. The Linux libraries go in under their run-time names
# and the plain names .NET probes for; the Windows DLLs when those builds are
# there.
#   cmake -DNUGET=nuget -DVERSION=3.0.0 -DDESCRIPTION=... -DNUSPEC_IN=... -DASSEMBLY=Zorv.Net.dll
#         -DLINUX_LIBRARIES="libzorv.so.3;libzorv_io.so.3" [-DSTRIP=strip]
#         -DWINDOWS_x64=<dir> -DWINDOWS_x86=<dir>
#         -DOUT=<folder> -P pack.cmake
cmake_minimum_required(VERSION 3.25)
set(stage "${OUT}/nuget-stage")
file(REMOVE_RECURSE "${stage}")
set(files "")
# A macro (it appends to `files`): its own variable must not be a caller's.
macro(add_file source target)
  get_filename_component(add_file_folder "${stage}/${target}" DIRECTORY)
  file(MAKE_DIRECTORY "${add_file_folder}")
  file(COPY_FILE "${source}" "${stage}/${target}")
  string(APPEND files "    <file src=\"${target}\" target=\"${target}\" />\n")
endmacro()

add_file("${ASSEMBLY}" lib/netstandard2.0/Zorv.Net.dll)
add_file("${ASSEMBLY}.config" lib/netstandard2.0/Zorv.Net.dll.config)
foreach(library IN LISTS LINUX_LIBRARIES)
  get_filename_component(name "${library}" NAME)
  add_file("${library}" runtimes/linux-x64/native/${name})
  # Without the build's debug information.
  if(STRIP)
    execute_process(COMMAND ${STRIP} --strip-debug "${stage}/runtimes/linux-x64/native/${name}"
      RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "${STRIP} failed on ${name}")
    endif()
  endif()
  string(REGEX REPLACE "\\.so\\.[0-9]+$" ".so" plain "${name}")
  add_file("${stage}/runtimes/linux-x64/native/${name}" runtimes/linux-x64/native/${plain})
endforeach()
foreach(rid x64 x86)
  set(dir "${WINDOWS_${rid}}")
  # Both or neither: every image takes its row stride from the readers library.
  if(dir AND EXISTS "${dir}/Zorv.dll" AND EXISTS "${dir}/readers/zorv_io.dll")
    add_file("${dir}/Zorv.dll" runtimes/win-${rid}/native/Zorv.dll)
    add_file("${dir}/readers/zorv_io.dll" runtimes/win-${rid}/native/zorv_io.dll)
    message(STATUS "nupkg: win-${rid} from ${dir}")
  else()
    message(STATUS "nupkg: no win-${rid} build with both DLLs (${dir}), left out")
  endif()
endforeach()

set(PROJECT_VERSION "${VERSION}")
set(PROJECT_DESCRIPTION "${DESCRIPTION}")
set(ZORV_NUSPEC_FILES "${files}")
configure_file("${NUSPEC_IN}" "${stage}/Zorv.Net.nuspec" @ONLY)
file(REMOVE "${OUT}/Zorv.Net.${VERSION}.nupkg")
execute_process(COMMAND ${NUGET} pack "${stage}/Zorv.Net.nuspec" -BasePath "${stage}"
    -OutputDirectory "${OUT}" -NonInteractive -NoPackageAnalysis
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS "${OUT}/Zorv.Net.${VERSION}.nupkg")
  message(FATAL_ERROR "nuget pack failed (${rc}): ${out}${err}")
endif()
message(STATUS "wrote ${OUT}/Zorv.Net.${VERSION}.nupkg")
