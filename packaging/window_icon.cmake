# SPDX-License-Identifier: MIT
# Writes the window's icon (64x64 RGBA bytes) into a C++ source as an array.
#   cmake -DIN=<ridgeline-64.rgba> -DOUT=<file.cpp> -P window_icon.cmake
include(${CMAKE_CURRENT_LIST_DIR}/../cmake/write_if_changed.cmake)
file(READ ${IN} hex HEX)
string(LENGTH "${hex}" n)
math(EXPR size "${n} / 2")
if(NOT size EQUAL 16384)
  message(FATAL_ERROR "${IN}: 64x64 RGBA is 16384 bytes, not ${size}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
set(text "// Written by packaging/window_icon.cmake from packaging/icons/ridgeline-64.rgba.\n#include \"platform/render/window_icon.h\"\n\nnamespace rl {\n\nconst unsigned char kWindowIcon[64 * 64 * 4] = {${bytes}};\n\n}  // namespace rl\n")
rl_write_if_changed(${OUT} "${text}")
