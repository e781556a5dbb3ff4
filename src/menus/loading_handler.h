// SPDX-License-Identifier: MIT
#pragma once
// Opens the weapon shop (scene index 1) when the scene data calls LoadLevel by name.
#include "platform/core/component.h"

namespace rl {

class LoadingHandler : public Component {
 public:
  void LoadLevel();
};

}  // namespace rl
