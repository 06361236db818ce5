# Warnings for every target of the project; CTOF_WERROR turns them into errors.
option(CTOF_WERROR "Treat warnings as errors" OFF)

add_library(ctof_warnings INTERFACE)
if(MSVC)
  target_compile_options(ctof_warnings INTERFACE /W4 $<$<BOOL:${CTOF_WERROR}>:/WX>)
else()
  target_compile_options(ctof_warnings INTERFACE
    -Wall -Wextra -Wconversion -Wsign-conversion
    $<$<BOOL:${CTOF_WERROR}>:-Werror>)
endif()
