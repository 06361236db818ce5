# SPDX-License-Identifier: MIT
# One layer's include check, run by the build before the layer compiles:
#   cmake -DCTOF_SOURCE_DIR=<src> -DCTOF_LAYER=<target> -DCTOF_FILES=<a|b>
#         -DCTOF_ALLOWED=<prefix|...> -DCTOF_KNOWN=<prefix|...>
#         -DCTOF_STAMP=<file> -P cmake/check_includes.cmake
# A quoted include must name a header of the layer itself or of a layer it
# links, from src/ ("io/input.hpp"); <ctof/...> likewise. A quoted name no
# layer owns ("../message.hpp", "input.hpp" beside the file) would slip past
# the rule, so it fails too.
cmake_minimum_required(VERSION 3.16)
string(REPLACE "|" ";" files "${CTOF_FILES}")
string(REPLACE "|" ";" allowed "${CTOF_ALLOWED}")
string(REPLACE "|" ";" known "${CTOF_KNOWN}")
list(JOIN allowed " " allowed_text)

set(found "")
foreach(file IN LISTS files)
  # One list element a line: ';', '\' and square brackets would join or
  # split elements, and no include name holds them.
  file(READ ${CTOF_SOURCE_DIR}/${file} text)
  string(REGEX REPLACE "[];[\\]" "_" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([\"<])([^\">]+)[\">]")
      continue()
    endif()
    set(quoted ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    if(quoted STREQUAL "<")
      set(shown "<${name}>")
    else()
      set(shown "\"${name}\"")
    endif()
    set(owner "")
    foreach(prefix IN LISTS known)
      string(FIND "${name}" "${prefix}" at)
      if(at EQUAL 0)
        set(owner ${prefix})
      endif()
    endforeach()
    if(owner STREQUAL "")
      # The standard library's and the system's headers are in <>.
      if(quoted STREQUAL "\"")
        string(APPEND found "  src/${file}:${number}: #include ${shown} names no layer's "
               "header: include a layer's header by its path from src/\n")
      endif()
    elseif(NOT owner IN_LIST allowed)
      string(APPEND found "  src/${file}:${number}: #include ${shown} "
             "is a header of a layer that ${CTOF_LAYER} does not link\n")
    endif()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "layers link downward only: ${CTOF_LAYER} includes only its own "
          "headers and those of the targets it links in src/CMakeLists.txt "
          "(${allowed_text}); these go against it:\n${found}")
endif()
file(WRITE ${CTOF_STAMP} "")
