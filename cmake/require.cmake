# SPDX-License-Identifier: MIT
# What the tests, benchmarks and packaging need beyond a C++20 compiler,
# CMake and Ninja. Each check that fails is noted, and configure goes on to
# the next; ctof_require_report(), called once at the end of the top-level
# CMakeLists.txt, then stops configure with one error that names every
# missing tool, the option asking for it and how to get it, instead of one
# tool per run or a page of find_package output.

# ctof_require_missing(<option> <tool> <how>): note that <option> needs
# <tool>, which <how> gets: a Debian package's name, or with RUN a command.
function(ctof_require_missing option tool how)
  cmake_parse_arguments(PARSE_ARGV 3 arg "RUN" "" "")
  if(arg_RUN)
    set_property(GLOBAL APPEND PROPERTY ctof_missing "${option} needs ${tool}: run ${how}")
  else()
    set_property(GLOBAL APPEND PROPERTY ctof_missing
                 "${option} needs ${tool}: install the Debian package ${how}")
    set_property(GLOBAL APPEND PROPERTY ctof_missing_debian ${how})
  endif()
endfunction()

# ctof_require_package(<option> <Package> <debian-package> [RUN <command>]
#                      [find_package arguments...])
# With RUN, the error tells to run <command> instead of installing the
# Debian package (a cross build needs the package built for its target).
# A macro, so that find_package's results land in the caller's scope.
macro(ctof_require_package option name debian)
  cmake_parse_arguments(ctof_require "" "RUN" "" ${ARGN})
  find_package(${name} ${ctof_require_UNPARSED_ARGUMENTS} QUIET)
  if(NOT ${name}_FOUND)
    if(ctof_require_RUN)
      ctof_require_missing(${option} ${name} "${ctof_require_RUN}" RUN)
    else()
      ctof_require_missing(${option} ${name} ${debian})
    endif()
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
    ctof_require_missing(${option} ${program} ${debian})
  endif()
endfunction()

# ctof_require_report(): one error naming everything found missing.
function(ctof_require_report)
  get_property(missing GLOBAL PROPERTY ctof_missing)
  if(NOT missing)
    return()
  endif()
  list(REMOVE_DUPLICATES missing)
  get_property(debian GLOBAL PROPERTY ctof_missing_debian)
  list(REMOVE_DUPLICATES debian)
  list(JOIN missing "\n  " lines)
  set(text "missing tools:\n  ${lines}\n")
  if(debian)
    list(JOIN debian " " packages)
    string(APPEND text "On Debian: apt-get install ${packages}\n")
  endif()
  message(FATAL_ERROR "${text}")
endfunction()
