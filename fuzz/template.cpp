// SPDX-License-Identifier: MIT
// A template file: checked, and copied into a world when it passes.
#include "fuzz.h"
#include "platform/scenefile/scenefile.h"
#include "platform/scenefile/test_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path& dir = []() -> const std::filesystem::path& {
    rl::test::registerTestTypes();
    return rl::fuzz::scratch(rl::test::fixtureContent());
  }();
  rl::fuzz::writeFile(dir / "templates/Fuzz.json", rl::fuzz::text(data, size));
  rl::World w;
  rl::SceneFileBuilder b(dir.string());
  if (b.checkTemplate("Fuzz").empty()) {
    std::string error;
    b.instantiate(w, "Fuzz", rl::Vec3(1, 2, 3), rl::Quat(1, 0, 0, 0), &error);
    w.step();
  }
  return 0;
}
