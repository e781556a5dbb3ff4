# The layering check on a small tree whose upward includes are marked "// refused": it must fail,
# naming exactly those, and pass every other include.
#   cmake -DCHECK=<check_layers.cmake> -DFIXTURE=<fixture src folder> -P check_fixture.cmake
cmake_minimum_required(VERSION 3.25)
file(GLOB_RECURSE _files RELATIVE ${FIXTURE} ${FIXTURE}/*)
list(SORT _files)
set(_expected "")
foreach(f ${_files})
  file(STRINGS ${FIXTURE}/${f} _lines REGEX "// refused$")
  foreach(line ${_lines})
    string(REGEX MATCH "include[ \t]*[\"<]([^\">]+)[\">]" _ "${line}")
    list(APPEND _expected "${f}: includes \"${CMAKE_MATCH_1}\"")
  endforeach()
endforeach()
if(NOT _expected)
  message(FATAL_ERROR "the fixture at ${FIXTURE} marks no include as refused")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DSRC=${FIXTURE} -P ${CHECK} RESULT_VARIABLE rc OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the layering check passed a tree with upward includes:\n${out}${err}")
endif()
string(REGEX MATCHALL "[^ \n]+: includes \"[^\"]+\"" _reported "${err}")
list(SORT _expected)
list(SORT _reported)
if(NOT _reported STREQUAL _expected)
  list(JOIN _expected "\n  " _e)
  list(JOIN _reported "\n  " _r)
  message(FATAL_ERROR "the layering check refused other includes than the fixture's.\nexpected:\n  ${_e}\n"
                      "reported:\n  ${_r}\nits output:\n${err}")
endif()
