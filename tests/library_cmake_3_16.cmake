# SPDX-License-Identifier: MIT
# The library's part of the build must run under CMake 3.16, which is not at
# hand: this script fails when that part uses a command, keyword or generator
# expression that CMake's documentation gives a later version for.
#   cmake -DCTOF_SOURCE_DIR=<tree> -P tests/library_cmake_3_16.cmake
# The files are those a project runs when it takes ctof in with
# add_subdirectory or FetchContent; the program's install rules, the Debian
# packages, the tests and the presets may use CMake 3.25.
# Every CMakeLists.txt under src/ is part of it: the library's and the
# program's targets are defined there for any project that takes ctof in.
file(GLOB_RECURSE src_lists RELATIVE ${CTOF_SOURCE_DIR} ${CTOF_SOURCE_DIR}/src/CMakeLists.txt)
set(files CMakeLists.txt ${src_lists} cmake/require.cmake cmake/warnings.cmake
          cmake/install.cmake)
# Pairs of a regular expression and the version that brought it.
set(newer
  "PROJECT_IS_TOP_LEVEL|_IS_TOP_LEVEL" 3.21
  "COMMAND_ERROR_IS_FATAL" 3.19
  "cmake_path[ ]*[(]" 3.20
  "(^|[^a-z_])(end)?block[ ]*[(]" 3.25
  "return[ ]*[(][ ]*PROPAGATE" 3.25
  "NO_CACHE" 3.21
  "find_(program|library|path|file)[ ]*[(][^)]*REQUIRED" 3.18
  "cmake_language[ ]*[(]" 3.18
  "string[ ]*[(][ ]*JSON" 3.19
  "file[ ]*[(][ ]*(REAL_PATH|CONFIGURE|ARCHIVE_CREATE|ARCHIVE_EXTRACT|CHMOD|COPY_FILE)" 3.18
  "ZIP_LISTS" 3.17
  "CMAKE_CURRENT_FUNCTION" 3.17
  "FILE_SET" 3.23
  "[$]<LINK_LANGUAGE|[$]<LINK_LANG_AND_ID" 3.18
  "[$]<TARGET_RUNTIME_DLLS" 3.21
  "[$]<(PATH|LINK_LIBRARY|LINK_GROUP)[:]" 3.24
  "cxx_std_23|CXX_STANDARD[ ]+23" 3.20
  "cxx_std_26|CXX_STANDARD[ ]+26" 3.25
  "PATH_EQUAL" 3.24
  "add_subdirectory[ ]*[(][^)]*SYSTEM" 3.25)

set(found "")
foreach(file IN LISTS files)
  file(STRINGS ${CTOF_SOURCE_DIR}/${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # Comments may name anything.
    string(REGEX REPLACE "#.*" "" code "${line}")
    set(rest ${newer})
    while(rest)
      list(POP_FRONT rest pattern version)
      if(code MATCHES "${pattern}")
        string(APPEND found "  ${file}:${number}: CMake ${version}: ${line}\n")
      endif()
    endwhile()
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "the library's part of the build uses what CMake 3.16 lacks:\n${found}")
endif()
message(STATUS "the library's part of the build: nothing newer than CMake 3.16 in ${files}")
