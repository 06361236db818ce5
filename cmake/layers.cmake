# SPDX-License-Identifier: MIT
# The program's layers link downward only. A layer is a target and the files
# of src/ whose path starts with its prefix ("text/" for src/text/); it may
# include its own headers and those of the targets it links, as its
# target_link_libraries states them, and nothing else. Before a layer
# compiles, cmake/check_includes.cmake reads its files' #include lines and
# fails the build on one that goes against that.

# ctof_layer_prefix(TARGET PREFIX): the include names that are TARGET's
# headers, and in src/ the files it owns.
function(ctof_layer_prefix target prefix)
  set_property(DIRECTORY PROPERTY ctof_prefix_${target} ${prefix})
  set_property(DIRECTORY APPEND PROPERTY ctof_prefixes ${prefix})
endfunction()

# ctof_check_layers(TARGET...): after the last target_link_libraries of the
# layers, given lowest first: a layer that links one above it stops the
# configuration (static libraries may link in a circle, so the links alone
# would not keep them downward), and each layer's includes are checked by a
# target that it waits for.
function(ctof_check_layers)
  set(layers ${ARGN})
  get_property(known DIRECTORY PROPERTY ctof_prefixes)
  set(script ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  set(below "")
  foreach(target IN LISTS layers)
    get_property(prefix DIRECTORY PROPERTY ctof_prefix_${target})
    # What the target links directly, as its layers' prefixes; the
    # targets that are no layer (ctof_warnings) name no headers.
    get_target_property(links ${target} LINK_LIBRARIES)
    set(allowed ${prefix})
    foreach(link IN LISTS links)
      if(link IN_LIST layers AND NOT link IN_LIST below)
        message(FATAL_ERROR "layers link downward only: ${target} links ${link}, "
                "which is not below it in src/CMakeLists.txt's list of layers (${layers})")
      endif()
      get_property(link_prefix DIRECTORY PROPERTY ctof_prefix_${link})
      if(link_prefix)
        list(APPEND allowed ${link_prefix})
      endif()
    endforeach()
    file(GLOB files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
         ${CMAKE_CURRENT_SOURCE_DIR}/${prefix}*.hpp ${CMAKE_CURRENT_SOURCE_DIR}/${prefix}*.cpp)
    # Lists go to the script joined by '|': a ';' would split the argument.
    string(REPLACE ";" "|" files_arg "${files}")
    string(REPLACE ";" "|" allowed_arg "${allowed}")
    string(REPLACE ";" "|" known_arg "${known}")
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/layers/${target}.checked)
    add_custom_command(OUTPUT ${stamp}
      COMMAND ${CMAKE_COMMAND} -DCTOF_SOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}
        -DCTOF_LAYER=${target} -DCTOF_FILES=${files_arg} -DCTOF_ALLOWED=${allowed_arg}
        -DCTOF_KNOWN=${known_arg} -DCTOF_STAMP=${stamp} -P ${script}
      DEPENDS ${files} ${script}
      COMMENT "Checking that ${target} includes only what it links"
      VERBATIM)
    add_custom_target(${target}_includes DEPENDS ${stamp})
    add_dependencies(${target} ${target}_includes)
    list(APPEND below ${target})
  endforeach()
endfunction()
