// SPDX-License-Identifier: MIT
#pragma once
// The window's own icon, the desktop icon at 64 pixels: RGBA bytes, row by row from the top.

namespace rl {

constexpr int kWindowIconSize = 64;
extern const unsigned char kWindowIcon[64 * 64 * 4];

}  // namespace rl
