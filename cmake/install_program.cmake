# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place for the program, the component
# program: ctof and its manual page. Included only when ctof is the top
# project (a project that takes ctof in wants the library, not our program),
# so it may use CMake 3.25's commands; install.cmake holds the library's part.

# ctof_gzip(<source> <name>): <name> in the build tree, the source compressed
# as Debian's policy asks: gzip -9n (best compression; no file name and no
# time stamp in the header, so that the package builds reproducibly).
function(ctof_gzip source name)
  ctof_require_program(CTOF_DEBIAN_LAYOUT CTOF_GZIP gzip gzip)
  set(copy ${PROJECT_BINARY_DIR}/gzip/${name})
  string(REGEX REPLACE "[.]gz$" "" copy "${copy}")
  add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${CTOF_GZIP} -9nf ${copy}
    COMMAND ${CMAKE_COMMAND} -E rename ${copy}.gz ${PROJECT_BINARY_DIR}/${name}
    DEPENDS ${source} VERBATIM)
  string(MAKE_C_IDENTIFIER "ctof_gzip_${name}" target)
  add_custom_target(${target} ALL DEPENDS ${PROJECT_BINARY_DIR}/${name})
endfunction()

install(TARGETS ctof RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
if(CTOF_DEBIAN_LAYOUT)
  # As Debian strips a packaged program: also of the compilers' names and
  # versions in .comment and of .note, which no one reads at run time.
  if(NOT CMAKE_OBJCOPY)
    ctof_require_missing(CTOF_DEBIAN_LAYOUT objcopy binutils)
  endif()
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
      --remove-section=.note \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:ctof>\"
      COMMAND_ERROR_IS_FATAL ANY)" COMPONENT program)
  ctof_gzip(${PROJECT_SOURCE_DIR}/ctof.1 ctof.1.gz)
  install(FILES ${PROJECT_BINARY_DIR}/ctof.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT program)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/ctof.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT program)
endif()
