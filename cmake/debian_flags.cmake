# SPDX-License-Identifier: MIT
# A build for the Debian packages (CTOF_DEBIAN_LAYOUT, the package preset)
# compiles and links with the flags Debian builds its packages with, as
# dpkg-buildflags gives them with every hardening feature on: fortified
# functions (-D_FORTIFY_SOURCE=2), the stack protector, format checks, full
# RELRO (-z relro -z now), and a position-independent executable; and
# -ffile-prefix-map, so that no path of the tree the package is built from
# stands in the binary. Included before the targets are made, so that every
# directory sees the flags.

option(CTOF_DEBIAN_LAYOUT
       "Build and install as the Debian packages want it: Debian's hardening flags, compressed manual page, copyright and changelog (needs dpkg-dev, gzip)"
       OFF)

if(CTOF_DEBIAN_LAYOUT)
  ctof_require_program(CTOF_DEBIAN_LAYOUT CTOF_DPKG_BUILDFLAGS dpkg-buildflags dpkg-dev)
  if(CTOF_DPKG_BUILDFLAGS)
    # dpkg-buildflags maps the directory it runs in (the source tree, which
    # holds the preset's build tree) to "." in -ffile-prefix-map.
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${CTOF_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE ctof_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    string(APPEND CMAKE_CXX_FLAGS " ${ctof_CPPFLAGS} ${ctof_CXXFLAGS}")
    string(APPEND CMAKE_EXE_LINKER_FLAGS " ${ctof_LDFLAGS}")
  endif()
  # Position-independent executables whatever the compiler's default.
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()
