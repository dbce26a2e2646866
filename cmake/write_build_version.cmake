# Writes the header that names this build: the tree's version and, when the sources are a git
# checkout, the commit (with "-dirty" for uncommitted changes). Run at every build; the header
# is rewritten only when its text changes, so an unchanged tree recompiles nothing.
#   -DSRC=<source dir> -DOUT=<header> -DVERSION=<x.y.z>
set(commit "")
find_program(GIT_EXECUTABLE git)
if(GIT_EXECUTABLE AND EXISTS "${SRC}/.git")
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SRC}" rev-parse --short=10 HEAD
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(commit "")
  endif()
  if(commit)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SRC}" diff --quiet HEAD --
                    RESULT_VARIABLE dirty ERROR_QUIET)
    if(dirty EQUAL 1)
      string(APPEND commit "-dirty")
    endif()
  endif()
endif()
set(text "// Written by the build; names the tree this program was built from.\n#pragma once\n#define MT_BUILD_VERSION \"${VERSION}\"\n#define MT_BUILD_COMMIT \"${commit}\"\n")
include("${CMAKE_CURRENT_LIST_DIR}/write_if_changed.cmake")
mt_write_if_changed("${OUT}" "${text}")
