// SPDX-License-Identifier: MIT
#include "plain_objects.h"

namespace bench {

namespace {
struct Plain : PlainBase {
  Work w;
  void tick(float dt) override { w.tick(dt); }
};
struct Other : PlainBase {
  Work w;
  void tick(float dt) override { w.tick(dt * 0.5f); }
};
}  // namespace

std::vector<std::unique_ptr<PlainBase>> makePlainObjects(int n) {
  std::vector<std::unique_ptr<PlainBase>> items;
  for (int i = 0; i < n; ++i) {
    if (i % 3 == 2)
      items.push_back(std::make_unique<Other>());
    else
      items.push_back(std::make_unique<Plain>());
  }
  return items;
}

}  // namespace bench
