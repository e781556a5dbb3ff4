// SPDX-License-Identifier: MIT
#pragma once
// The baseline's objects live in their own file, as a game's types would, so the loop that drives
// them calls through the virtual function like the engine does instead of having it guessed away.
#include <memory>
#include <vector>

namespace bench {

struct Work {
  float x = 0, v = 1;
  void tick(float dt) {
    x += v * dt;
    if (x > 100) x = 0;
  }
};

struct PlainBase {
  virtual ~PlainBase() = default;
  virtual void tick(float dt) = 0;
};

// Two kinds in the pattern the engine benchmark uses: two of one, then one of the other.
std::vector<std::unique_ptr<PlainBase>> makePlainObjects(int n);

}  // namespace bench
