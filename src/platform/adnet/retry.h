// SPDX-License-Identifier: MIT
#pragma once
// The back-off that every ad slot waits by after a failed load, in the SDKs (Vexo) and in the game's
// ad manager alike: a network that is down costs a load a minute, not a load a frame.

namespace rl::adnet {

// The delay before retry n (1-based) of a failed load: 1, 2, 4, 8, 16, 32, then 60 seconds.
inline double retryDelay(int n) {
  if (n < 1) return 0;
  return n >= 7 ? 60.0 : double(1 << (n - 1));
}

}  // namespace rl::adnet
