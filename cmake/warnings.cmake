# SPDX-License-Identifier: MIT
# Warnings for every target of the project. CTOF_WERROR turns them into
# errors; it is on by default where the environment says CI=true.
if("$ENV{CI}" STREQUAL "true")
  set(ctof_werror_default ON)
else()
  set(ctof_werror_default OFF)
endif()
option(CTOF_WERROR "Treat warnings as errors" ${ctof_werror_default})

add_library(ctof_warnings INTERFACE)
if(MSVC)
  target_compile_options(ctof_warnings INTERFACE /W4 $<$<BOOL:${CTOF_WERROR}>:/WX>)
else()
  target_compile_options(ctof_warnings INTERFACE
    -Wall -Wextra -Wconversion -Wsign-conversion
    $<$<BOOL:${CTOF_WERROR}>:-Werror>)
endif()
