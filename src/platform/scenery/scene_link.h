// SPDX-License-Identifier: MIT
#pragma once
// A button's way to another scene of the catalogue, by name: {"type": "SceneLink", "scene": "Showroom"}
// on any object, and a binding to its Open. An unknown name is logged by the world and nothing opens.
#include <string>

#include "platform/core/component.h"

namespace rl {

class SceneLink : public Component {
 public:
  std::string scene;
  void Open();
};

}  // namespace rl
