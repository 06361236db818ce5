# SPDX-License-Identifier: MIT
# A layer that includes a header of a layer it does not link fails the
# build, naming the file, the include and the rule; an include of what it
# links builds; a layer that links one above it does not configure. A
# scratch copy of the tree is configured once, then each case adds one
# include to one file, builds one layer and puts the file back.
#   cmake -DCTOF_SOURCE_DIR=<tree> -DCTOF_SCRATCH=<dir> -DCTOF_GENERATOR=<g>
#         -DCTOF_CXX=<compiler> -P tests/upward_include.cmake
cmake_minimum_required(VERSION 3.25)
set(tree ${CTOF_SCRATCH}/tree)
set(build ${CTOF_SCRATCH}/build)
file(REMOVE_RECURSE ${CTOF_SCRATCH})
file(MAKE_DIRECTORY ${tree})
file(COPY ${CTOF_SOURCE_DIR}/CMakeLists.txt ${CTOF_SOURCE_DIR}/cmake ${CTOF_SOURCE_DIR}/include
          ${CTOF_SOURCE_DIR}/src DESTINATION ${tree})
execute_process(
  COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${build} -G ${CTOF_GENERATOR}
          -DCMAKE_CXX_COMPILER=${CTOF_CXX} -DCTOF_INSTALL=OFF
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the scratch copy does not configure:\n${output}")
endif()

# Cases: the file, the include added at its end, the target built, and the
# line the failure must show ("" where the build must succeed).
set(cases
  # Upward: the index below the reader.
  "index/line_index.cpp" "#include \"text/reader.hpp\"" ctof_index
  "src/index/line_index.cpp:[0-9]+: #include \"text/reader.hpp\" is a header of a layer that ctof_index does not link"
  # Upward from a header: the buffers above nothing, the failure line at the top.
  "io/output.hpp" "#include \"message.hpp\"" ctof_io_includes
  "src/io/output.hpp:[0-9]+: #include \"message.hpp\" is a header of a layer that ctof_io does not link"
  # Around the rule by a relative path.
  "text/cursor.hpp" "#include \"../message.hpp\"" ctof_text_includes
  "src/text/cursor.hpp:[0-9]+: #include \"../message.hpp\" names no layer's header"
  # The library's header where the layer does not link it.
  "lanes/plain_lanes.hpp" "#include <ctof/fahrenheit.hpp>" ctof_lanes_includes
  "src/lanes/plain_lanes.hpp:[0-9]+: #include <ctof/fahrenheit.hpp> is a header of a layer that ctof_lanes does not link"
  # The program includes only what it links, even below it.
  "main.cpp" "#include \"index/line_index.hpp\"" ctof_includes
  "src/main.cpp:[0-9]+: #include \"index/line_index.hpp\" is a header of a layer that ctof does not link"
  # Downward, to a layer linked: builds.
  "text/reader.cpp" "#include \"io/output.hpp\"" ctof_text_includes ""
  "message.hpp" "#include \"text/reader.hpp\"" ctof_message_includes "")

set(failures "")
while(cases)
  list(POP_FRONT cases file include target expected)
  set(path ${tree}/src/${file})
  file(READ ${path} original)
  file(APPEND ${path} "${include}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target ${target}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  file(WRITE ${path} "${original}")
  # The message wraps at the terminal's width only when it is one.
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(expected STREQUAL "")
    if(NOT status EQUAL 0)
      string(APPEND failures "${file} with ${include}: fails to build ${target}:\n${output}\n")
    endif()
  elseif(status EQUAL 0)
    string(APPEND failures "${file} with ${include}: ${target} builds\n")
  elseif(NOT output MATCHES "layers link downward only: .*${expected}")
    string(APPEND failures "${file} with ${include}: ${target} fails without '${expected}':\n${output}\n")
  endif()
endwhile()

# A link upward, which static libraries allow, stops the configuration.
set(lists ${tree}/src/CMakeLists.txt)
file(READ ${lists} original)
string(REPLACE "ctof_check_layers(" "target_link_libraries(ctof_io PRIVATE ctof_text)\nctof_check_layers("
       linked "${original}")
file(WRITE ${lists} "${linked}")
execute_process(COMMAND ${CMAKE_COMMAND} ${build}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
file(WRITE ${lists} "${original}")
string(REGEX REPLACE "[ \n]+" " " output "${output}")
if(status EQUAL 0)
  string(APPEND failures "ctof_io linking ctof_text: configures\n")
elseif(NOT output MATCHES "layers link downward only: ctof_io links ctof_text, which is not below it")
  string(APPEND failures "ctof_io linking ctof_text: fails without the rule:\n${output}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
