# SPDX-License-Identifier: MIT
# What `cmake --install` puts in place for the library, the component dev:
# its headers, a CMake package (find_package(ctof CONFIG) gives
# ctof::fahrenheit) and ctof.pc. The program's part, the component program,
# is install_program.cmake's. Every installed file finds the others relative
# to its own place, so the tree works from whatever --prefix it is installed
# to, and when moved.

# The library's rules, which a project that takes ctof in may ask for: only
# commands and keywords of CMake 3.16 from here on.
if(CTOF_INSTALL)
  include(CMakePackageConfigHelpers)

  # The library is header-only, the same on every architecture: its CMake
  # package and pkg-config file go under the data directory (share/), where
  # Debian keeps architecture-independent files and where find_package and
  # pkg-config look.
  set(ctof_cmake_dir ${CMAKE_INSTALL_DATADIR}/cmake/ctof)
  set(ctof_pc_dir ${CMAKE_INSTALL_DATADIR}/pkgconfig)

  # The target names its include directory itself (src/CMakeLists.txt).
  install(TARGETS ctof_fahrenheit EXPORT ctof_targets)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/ctof
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)

  # The generated ctofTargets.cmake finds the prefix from its own place.
  install(EXPORT ctof_targets NAMESPACE ctof:: FILE ctofTargets.cmake
          DESTINATION ${ctof_cmake_dir} COMPONENT dev)
  file(WRITE ${PROJECT_BINARY_DIR}/ctofConfig.cmake
       "include(\"\${CMAKE_CURRENT_LIST_DIR}/ctofTargets.cmake\")\n")
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/ctofConfigVersion.cmake
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
  install(FILES ${PROJECT_BINARY_DIR}/ctofConfig.cmake ${PROJECT_BINARY_DIR}/ctofConfigVersion.cmake
          DESTINATION ${ctof_cmake_dir} COMPONENT dev)

  # pkg-config: the prefix is the way up from the .pc file's own directory.
  # A directory given as an absolute path can only be named as it is.
  if(IS_ABSOLUTE "${ctof_pc_dir}")
    set(ctof_pc_prefix "${CMAKE_INSTALL_PREFIX}")
  else()
    file(RELATIVE_PATH ctof_pc_up "/prefix/${ctof_pc_dir}" "/prefix")
    string(REGEX REPLACE "/$" "" ctof_pc_up "${ctof_pc_up}")
    set(ctof_pc_prefix "\${pcfiledir}/${ctof_pc_up}")
  endif()
  if(IS_ABSOLUTE "${CMAKE_INSTALL_INCLUDEDIR}")
    set(ctof_pc_includedir "${CMAKE_INSTALL_INCLUDEDIR}")
  else()
    set(ctof_pc_includedir "\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/cmake/ctof.pc.in ${PROJECT_BINARY_DIR}/ctof.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/ctof.pc DESTINATION ${ctof_pc_dir} COMPONENT dev)
endif()
