// SPDX-License-Identifier: MIT
// Files written to break the loader: numbers no float or double holds, nesting deep enough to
// exhaust a stack, templates that multiply. Each gets one clear error line and nothing is built.
#include <gtest/gtest.h>

#include "test_types.h"

namespace rl::test {
namespace {

namespace fs = std::filesystem;
using Errors = std::vector<std::string>;

std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A chain of objects `levels` deep, each the only child of the one above.
std::string nestedScene(int levels) {
  std::string s = R"({"objects": [)";
  for (int i = 0; i < levels; ++i) s += R"({"name": "L", "children": [)";
  for (int i = 0; i < levels; ++i) s += "]}";
  return s + "]}";
}

struct HostileCase {
  const char* what;
  const char* file;  // relative to the content folder
  std::string text;
  Errors expected;  // from checking the scene scenes/hostile.json
};

void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.what;
}

class HostileFile : public ::testing::TestWithParam<HostileCase> {
 protected:
  static void SetUpTestSuite() { registerTestTypes(); }
};

TEST_P(HostileFile, GivesOneClearErrorAndBuildsNothing) {
  const fs::path dir = scratchContent("hostile");
  const HostileCase& c = GetParam();
  writeFile(dir / c.file, c.text);
  if (std::string(c.file) != "scenes/hostile.json")
    writeFile(dir / "scenes/hostile.json", R"({"objects": [{"template": "Hostile"}]})");
  World w;
  SceneFileBuilder b(dir.string());
  EXPECT_EQ(b.check(w, {0, "Hostile", "scenes/hostile.json"}), c.expected);
  b.build(w, {0, "Hostile", "scenes/hostile.json"});
  EXPECT_TRUE(w.allObjects().empty());
}

INSTANTIATE_TEST_SUITE_P(
    SceneFile, HostileFile,
    ::testing::Values(HostileCase{"a position too large for a double",
                                  "scenes/hostile.json",
                                  R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})",
                                  {"scenes/hostile.json: /objects/0/position/0: number out of range: 1e999"}},
                      HostileCase{"a scale too large for a double, in a template",
                                  "templates/Hostile.json",
                                  R"({"name": "H", "scale": [1, 1, 1e999]})",
                                  {"templates/Hostile.json: /scale/2: number out of range: 1e999"}},
                      HostileCase{"a position a double holds but a float does not",
                                  "scenes/hostile.json",
                                  R"({"objects": [{"name": "A", "position": [0, -1e300, 0]}]})",
                                  {"scenes/hostile.json: /objects/0/position: number out of float range"}},
                      HostileCase{
                          "float settings, vectors and colours out of float range",
                          "scenes/hostile.json",
                          R"({"objects": [{"name": "A", "components": [
                         {"type": "Gun", "FireRate": 1e39},
                         {"type": "Probe", "offset": [0, 0, 4e38], "tint": [1, 1, 1e300]}]}]})",
                          {"scenes/hostile.json: /objects/0/components/0/FireRate: number out of float range",
                           "scenes/hostile.json: /objects/0/components/1/offset: number out of float range",
                           "scenes/hostile.json: /objects/0/components/1/tint: number out of float range"}},
                      HostileCase{"an overflowing number under a key with '/' in it",
                                  "scenes/hostile.json",
                                  R"({"objects": [], "a/b": {"c~": [0, 1, -1e400]}})",
                                  {"scenes/hostile.json: /a~1b/c~0/2: number out of range: -1e400"}},
                      HostileCase{"objects nested 10,000 levels deep",
                                  "scenes/hostile.json",
                                  nestedScene(10000),
                                  {"scenes/hostile.json: /objects/0" + repeat("/children/0", 127) +
                                   ": nested deeper than 256 levels"}},
                      HostileCase{"objects nested 100 levels deep: within the JSON limit, past the objects'",
                                  "scenes/hostile.json",
                                  nestedScene(100),
                                  {"scenes/hostile.json: /objects/0" + repeat("/children/0", 64) +
                                   ": objects nested deeper than 64 levels"}},
                      HostileCase{"arrays nested 10,000 levels deep in a setting of a template",
                                  "templates/Hostile.json",
                                  R"({"name": "H", "components": [{"type": "Probe", "steps": )" +
                                      repeat("[", 10000) + repeat("]", 10000) + "}]}",
                                  {"templates/Hostile.json: /components/0/steps" + repeat("/0", 253) +
                                   ": nested deeper than 256 levels"}}));

// Templates inside templates: T0 holds a copy of T1, which holds a copy of T2, and so on.
TEST(HostileTemplates, NestedPastTheLimitAreOneError) {
  registerTestTypes();
  const fs::path dir = scratchContent("hostile-nest");
  for (int i = 0; i < 20; ++i)
    writeFile(dir / ("templates/T" + std::to_string(i) + ".json"),
              R"({"name": "N", "children": [{"template": "T)" + std::to_string(i + 1) + R"("}]})");
  writeFile(dir / "templates/T20.json", R"({"name": "Leaf"})");
  SceneFileBuilder b(dir.string());
  std::string chain;
  for (int i = 0; i < 16; ++i) chain += "T" + std::to_string(i) + " -> ";
  EXPECT_EQ(b.checkTemplate("T0"),
            Errors{"templates/T15.json: /children/0/template: templates nested deeper than 16 levels: " +
                   chain + "T16"});
}

// Each level holds ten copies of the one below: six levels would be 111,111 objects.
TEST(HostileTemplates, MultiplyingCopiesStopAtTheObjectLimit) {
  registerTestTypes();
  const fs::path dir = scratchContent("hostile-wide");
  writeFile(dir / "templates/W0.json", R"({"name": "Leaf"})");
  for (int i = 1; i <= 6; ++i) {
    std::string kids;
    for (int k = 0; k < 10; ++k)
      kids += std::string(k ? ", " : "") + R"({"template": "W)" + std::to_string(i - 1) + "\"}";
    writeFile(dir / ("templates/W" + std::to_string(i) + ".json"),
              R"({"name": "N", "children": [)" + kids + "]}");
  }
  SceneFileBuilder b(dir.string());
  EXPECT_EQ(b.checkTemplate("W4"), Errors{}) << "11,111 objects are fine";
  EXPECT_EQ(
      b.checkTemplate("W6"),
      (Errors{"templates/W6.json: /children/0/template: the copy of \"W5\" makes more than 100000 objects",
              "templates/W5.json: /children/9/template: the copy of \"W4\" makes more than 100000 objects"}));
  World w;
  std::string error;
  EXPECT_EQ(b.instantiate(w, "W6", Vec3(0), Quat(1, 0, 0, 0), &error), nullptr);
  EXPECT_TRUE(w.allObjects().empty());
}

// The catalogue is read at start-up: a hostile number there, or in a scene it lists, stops the
// start with the line instead of the process.
TEST(HostileCatalogue, NumbersTooLargeAreErrorsAtStart) {
  const fs::path dir = scratchContent("hostile-catalogue");
  writeFile(dir / "catalogue.json",
            R"({"scenes": [{"name": "Range", "file": "scenes/range.json"}], "n": 1e999})");
  World w;
  EXPECT_EQ(installContent(w, dir.string()), Errors{"catalogue.json: /n: number out of range: 1e999"});
  writeFile(dir / "catalogue.json", R"({"scenes": [{"name": "Range", "file": "scenes/range.json"}]})");
  writeFile(dir / "scenes/range.json", R"({"objects": [{"name": "A", "position": [0, 0, 1e999]}]})");
  EXPECT_EQ(installContent(w, dir.string()),
            Errors{"scenes/range.json: /objects/0/position/2: number out of range: 1e999"});
  EXPECT_TRUE(w.catalogue().empty());
}

// Every listed scene file is read at start-up: the list has a length limit.
TEST(HostileCatalogue, TooManyScenesAreOneError) {
  const fs::path dir = scratchContent("hostile-many");
  std::string list;
  for (int i = 0; i < 1025; ++i)
    list += std::string(i ? ", " : "") + R"({"name": "S)" + std::to_string(i) +
            R"(", "file": "scenes/range.json"})";
  writeFile(dir / "catalogue.json", R"({"scenes": [)" + list + "]}");
  World w;
  EXPECT_EQ(installContent(w, dir.string()), Errors{"catalogue.json: /scenes: more than 1024 scenes"});
}

}  // namespace
}  // namespace rl::test
