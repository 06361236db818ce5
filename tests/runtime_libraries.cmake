# SPDX-License-Identifier: MIT
# Fails when the program needs, at run time, a shared library beyond the C
# library and its loader: built without exceptions and linked as needed, it
# calls nothing of the C++ runtime library, and one call that may throw (a
# bounds-checked one the compiler keeps) would bring it back, with its start.
#
#   cmake -DREADELF=readelf -DPROGRAM=path/to/ctof -P runtime_libraries.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
foreach(library IN LISTS needed)
  if(NOT library MATCHES "\\[(libc\\.so|ld-linux)[^]]*\\]")
    message(FATAL_ERROR "ctof needs ${library} at run time; it should need the C library alone")
  endif()
endforeach()
message(STATUS "ctof needs: ${needed}")
