// SPDX-License-Identifier: MIT
#pragma once
// What was built: the commit and the build type, written at build time (cmake/build_info.cmake).
#include <string>

namespace rl {

// "git 1a2b3c4d5e, RelWithDebInfo" ("-dirty" after the commit when the tree had changes).
std::string buildDescription();

}  // namespace rl
