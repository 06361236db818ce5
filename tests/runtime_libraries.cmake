# SPDX-License-Identifier: MIT
# Fails when the program needs the C++ runtime library at run time: built
# without exceptions and linked as needed, it calls nothing of it, and one
# call that may throw (a bounds-checked one the compiler keeps) would bring
# it back, with its start. The compiler's support library (libgcc_s, which
# some targets' unwinding tables need) and the C library may stand.
#
#   cmake -DREADELF=readelf -DPROGRAM=path/to/ctof -P runtime_libraries.cmake
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed")
endif()
string(REGEX MATCHALL "Shared library: \\[[^]]*\\]" needed "${dynamic}")
foreach(library IN LISTS needed)
  if(library MATCHES "\\[lib(std)?c\\+\\+[.-]")
    message(FATAL_ERROR "ctof needs ${library} at run time, the C++ runtime library")
  endif()
endforeach()
message(STATUS "ctof needs: ${needed}")
