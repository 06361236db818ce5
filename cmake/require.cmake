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

# ctof_require_build_tools(): called before project(), for what project()
# itself stops at with an error that names no package: the Ninja generator's
# ninja, and a cross build's compiler, g++-<triple> (the toolchain files
# find <triple>-g++ in the PATH). Named in one error of their own, since
# project() cannot go on without them.
function(ctof_require_build_tools)
  if(CMAKE_GENERATOR MATCHES "Ninja" AND NOT CMAKE_MAKE_PROGRAM)
    # The names CMake itself looks for.
    find_program(CTOF_NINJA NAMES ninja-build ninja samu)
    if(NOT CTOF_NINJA)
      ctof_require_missing("the Ninja generator" ninja ninja-build)
    endif()
  endif()

  set(triple "${CTOF_TRIPLE}")
  if(NOT triple)
    set(triple "$ENV{CTOF_TRIPLE}")
  endif()
  get_filename_component(toolchain "${CMAKE_TOOLCHAIN_FILE}" NAME)
  set(compiler "")
  if(toolchain STREQUAL "linux-cross.cmake" AND triple)
    set(compiler ${triple}-g++)
  elseif(toolchain MATCHES "^([^.]+-[^.]+-[^.]+)[.]cmake$")
    set(triple ${CMAKE_MATCH_1})
    set(compiler ${triple}-g++)
  elseif(CMAKE_CXX_COMPILER MATCHES "^([^/]+-[^/]+-[^/]+)-g[+][+]$")
    # A build with only the compiler named, as a distribution's is.
    set(triple ${CMAKE_MATCH_1})
    set(compiler ${CMAKE_CXX_COMPILER})
  endif()
  if(compiler)
    find_program(CTOF_CXX_${triple} NAMES ${compiler} ${compiler}-posix)
    if(NOT CTOF_CXX_${triple})
      # Debian names the MinGW-w64 compilers otherwise.
      if(triple STREQUAL "x86_64-w64-mingw32")
        set(package g++-mingw-w64-x86-64)
      elseif(triple STREQUAL "i686-w64-mingw32")
        set(package g++-mingw-w64-i686)
      else()
        set(package g++-${triple})
      endif()
      ctof_require_missing("the cross build for ${triple}" ${compiler} ${package})
    endif()
  endif()
  ctof_require_report()
endfunction()
