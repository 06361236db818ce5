# What the tests, benchmarks and packaging need beyond a C++20 compiler,
# CMake and Ninja. Each check stops configure with one line that names the
# option asking for the tool and the Debian package to install, instead of a
# page of find_package output.

# ctof_require_package(<option> <Package> <debian-package> [find_package arguments...])
macro(ctof_require_package option name debian)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    message(FATAL_ERROR "${option} needs ${name}: install the Debian package ${debian}")
  endif()
endmacro()

# ctof_require_program(<option> <variable> <program> <debian-package> [VERSION_MATCHES <regex>])
# finds <program> into the cache variable <variable>. With VERSION_MATCHES,
# the output of `<program> --version` must match <regex> (so that, say,
# another time command is not taken for GNU time).
function(ctof_require_program option var program debian)
  cmake_parse_arguments(PARSE_ARGV 4 arg "" "VERSION_MATCHES" "")
  find_program(${var} ${program})
  if(${var} AND arg_VERSION_MATCHES)
    execute_process(COMMAND ${${var}} --version OUTPUT_VARIABLE out ERROR_VARIABLE out
                    RESULT_VARIABLE rc)
    if(NOT out MATCHES "${arg_VERSION_MATCHES}")
      set(${var} "${var}-NOTFOUND" CACHE FILEPATH "" FORCE)
    endif()
  endif()
  if(NOT ${var} OR NOT EXISTS "${${var}}")
    message(FATAL_ERROR "${option} needs ${program}: install the Debian package ${debian}")
  endif()
endfunction()
