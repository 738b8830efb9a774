# Checks that the platform layers include one another one way only:
#   base <- display <- gdi <- res <- core (the window side) <- controls <- framework
# Each file under src/platform/<layer>/ may include headers of its own layer
# and of the layers below it. One exception: gdi/Gdi.h, the header callers
# include for GDI, also includes the window side's Window.h for them (the GDI
# implementation calls none of it; its library does not link the window
# side), and res/Styles.h includes Window.h for the window styles that
# templates combine with the control styles.
# sdl/ (the SDL2 backend) stands on controls and may include any layer up to
# it; no other file of the platform includes it or SDL, so only the program
# and the backend's tests depend on SDL.
#   cmake -DPLATFORM_DIR=src/platform -P layers_check.cmake
get_filename_component(PLATFORM_DIR ${PLATFORM_DIR} ABSOLUTE)
set(order base display gdi res core controls framework)
file(GLOB_RECURSE files RELATIVE ${PLATFORM_DIR} ${PLATFORM_DIR}/*.h ${PLATFORM_DIR}/*.cpp)
set(errors "")
foreach(file ${files})
  string(REGEX MATCH "^[^/]+" layer ${file})
  if(NOT layer STREQUAL "sdl")
    file(STRINGS ${PLATFORM_DIR}/${file} sdlIncludes REGEX "^#include [<\"](SDL|platform/sdl/)")
    foreach(line ${sdlIncludes})
      string(APPEND errors "  ${file}: ${line} (only sdl/ may include SDL)\n")
    endforeach()
    list(FIND order ${layer} rank)
  else()
    list(FIND order controls rank)
  endif()
  if(rank EQUAL -1)
    continue() # a folder outside the layers
  endif()
  file(STRINGS ${PLATFORM_DIR}/${file} includes REGEX "^#include \"platform/")
  foreach(line ${includes})
    string(REGEX MATCH "platform/([^/]+)/" _ ${line})
    set(target ${CMAKE_MATCH_1})
    list(FIND order ${target} targetRank)
    if(targetRank GREATER rank AND NOT ((file STREQUAL "gdi/Gdi.h" OR file STREQUAL "res/Styles.h")
                                    AND line MATCHES "core/Window.h"))
      string(APPEND errors "  ${file}: ${line} (${layer} may not include ${target})\n")
    endif()
  endforeach()
endforeach()
if(errors)
  message(FATAL_ERROR "Platform layers included upward:\n${errors}")
endif()
list(LENGTH files count)
message(STATUS "${count} platform files include downward only")
