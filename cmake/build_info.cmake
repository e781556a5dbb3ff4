# Writes the build's description (the commit, and whether the tree had changes) into OUT, touching the
# file only when the text changes, so an unchanged build recompiles nothing.
#   cmake -DSOURCE_DIR=<repo> -DOUT=<file.cpp> -DBUILD_TYPE=<type> -P build_info.cmake
include(${CMAKE_CURRENT_LIST_DIR}/write_if_changed.cmake)
set(commit "no git")
find_package(Git QUIET)
if(GIT_FOUND)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --always --dirty --abbrev=10
                  OUTPUT_VARIABLE described OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(NOT failed AND described)
    set(commit "git ${described}")
  endif()
endif()
if(NOT BUILD_TYPE)
  set(BUILD_TYPE "no build type")
endif()
set(text "// Written by cmake/build_info.cmake at build time.\n#include \"app/build_info.h\"\n\nnamespace rl {\n\nstd::string buildDescription() {\n  return \"${commit}, ${BUILD_TYPE}\";\n}\n\n}  // namespace rl\n")
rl_write_if_changed(${OUT} "${text}")
