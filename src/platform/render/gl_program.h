// SPDX-License-Identifier: MIT
#pragma once
// Compiling and linking the renderers' shader programs.
#include <cstdint>
#include <string>

namespace rl {

// A linked program from a vertex and a fragment shader, or 0 with *error saying why (the driver's log,
// after `what`).
uint32_t linkProgram(const char* vs, const char* fs, const std::string& what, std::string* error);

}  // namespace rl
