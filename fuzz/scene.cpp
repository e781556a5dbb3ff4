// SPDX-License-Identifier: MIT
// A scene file: checked, and built when it passes, over the loader tests' content (templates, clips
// and sounds to name) with component types that have a setting of every kind.
#include "fuzz.h"
#include "platform/scenefile/scenefile.h"
#include "platform/scenefile/test_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path& dir = []() -> const std::filesystem::path& {
    rl::test::registerTestTypes();
    return rl::fuzz::scratch(rl::test::fixtureContent());
  }();
  rl::fuzz::writeFile(dir / "scenes/fuzz.json", rl::fuzz::text(data, size));
  rl::World w;
  rl::SceneFileBuilder b(dir.string());
  const rl::SceneEntry scene{0, "Fuzz", "scenes/fuzz.json"};
  if (b.check(w, scene).empty()) {
    w.beginBatch();
    b.build(w, scene);
    w.endBatch();
    w.step();
  }
  return 0;
}
