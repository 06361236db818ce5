# SPDX-License-Identifier: MIT
# Debian packages with CPack (the package preset: cmake --workflow --preset package):
#   ctof      /usr/bin/ctof and its manual page; Depends computed from the
#             binary by dpkg-shlibdeps
#   ctof-dev  the conversion's header, CMake package and pkg-config file, for
#             programs that call it. A package of its own, as Debian splits
#             development files from programs: who wants the converter needs
#             no headers, and who builds against the header needs no program.
#             Header-only, so Architecture: all.

set(CTOF_MAINTAINER "ctof developers <ctof@example.org>"
    CACHE STRING "Maintainer named in the Debian packages")

set(CPACK_PACKAGE_NAME ctof)
set(CPACK_PACKAGE_VENDOR "the ctof developers")
set(CPACK_PACKAGE_CONTACT "${CTOF_MAINTAINER}")
# Each package's description below starts with its own summary line; CPack
# puts the common summary before it unless the summary is CPack's default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program)
if(CTOF_INSTALL)
  list(APPEND CPACK_COMPONENTS_ALL dev)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CTOF_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME ctof)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_DESCRIPTION "convert temperatures from Celsius to Fahrenheit
ctof reads temperatures in degrees Celsius from standard input, at a
terminal or from a file or pipe, and writes each in degrees Fahrenheit
with six decimals. Every result follows one fixed rule: multiply by 9,
divide by 5 and add 32 in the x87 extended format, then round once to
single precision. ctof carries the rule out exactly, in a few binary64
operations proven to give the rule's bits, or in integers where binary64
arithmetic is not at hand, so it gives the same digits on every platform;
and it reads numbers of any length in constant memory, rounded correctly.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME ctof-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DEV_DESCRIPTION "Celsius to Fahrenheit conversion for C++20 programs
The header <ctof/fahrenheit.hpp> declares ctof::to_fahrenheit, the
conversion of the ctof program: multiply by 9, divide by 5 and add 32 in
the x87 extended format, then round once to single precision, with the
same bits on every platform and compiler. It comes with a CMake package
(find_package(ctof CONFIG) gives the target ctof::fahrenheit) and a
pkg-config file (ctof.pc).")

if(CTOF_DEBIAN_LAYOUT)
  # The packages build bit for bit the same from the same commit, under the
  # same umask (cpack gives the outer archive's members the modes of its
  # temporary files): cpack dates every member of the archives by
  # SOURCE_DATE_EPOCH, which epoch.cmake takes, when it is not set, from the
  # last commit.
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/epoch.cmake.in
                 ${PROJECT_BINARY_DIR}/debian/epoch.cmake @ONLY)
  set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/debian/epoch.cmake)
  # The directories that cpack makes take the build's umask: permissions.cmake
  # sets them to rwxr-xr-x before the archives are made.
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian/permissions.cmake)
  # dpkg-shlibdeps computes the program's Depends.
  ctof_require_program(CTOF_DEBIAN_LAYOUT CTOF_DPKG_SHLIBDEPS dpkg-shlibdeps dpkg-dev)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/debian/changelog.in
                 ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
  # The packages are built from ctof's own tree (native packages): the
  # changelog is changelog.gz, not changelog.Debian.gz.
  ctof_gzip(${PROJECT_BINARY_DIR}/debian/changelog changelog.gz)
  foreach(component IN LISTS CPACK_COMPONENTS_ALL)
    string(TOUPPER ${component} c)
    set(package ${CPACK_DEBIAN_${c}_PACKAGE_NAME})
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/debian/copyright
                  ${PROJECT_BINARY_DIR}/changelog.gz
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  endforeach()
endif()

include(CPack)
