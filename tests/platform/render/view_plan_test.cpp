// SPDX-License-Identifier: MIT
#include "platform/render/view_plan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/view.h"
#include "support/case_names.h"

namespace rl {
namespace {

// A world with a camera at the origin looking down -Z.
struct Fixture {
  World w;
  Camera& addCamera(const std::string& name, int depth, bool overlay = false, Vec3 pos = Vec3(0),
                    SceneObject* parent = nullptr) {
    SceneObject& o = w.createObject(name, parent);
    o.setLocalPosition(pos);
    Camera& c = o.addComponent<Camera>();
    c.depth = depth;
    c.overlay = overlay;
    return c;
  }
  Shape& addShape(const std::string& name, Vec3 pos, SceneObject* parent = nullptr,
                  Color color = {1, 0, 0, 1}) {
    SceneObject& o = w.createObject(name, parent);
    o.setLocalPosition(pos);
    Shape& s = o.addComponent<Shape>();
    s.color = color;
    return s;
  }
  FramePlan plan() { return planFrame(w, 16.0f / 9.0f, meshes); }
  MeshCache meshes;
};

// Colours name the shapes that were drawn, in a pass.
std::vector<float> reds(const ViewPass& p) {
  std::vector<float> out;
  for (const auto& d : p.items) out.push_back(d.color.r);
  std::sort(out.begin(), out.end());
  return out;
}

struct CameraCase {
  const char* what;
  std::vector<int> depths;
  std::vector<bool> overlay, enabled;
  int expected;  // index of the main camera, -1 for none
};

void PrintTo(const CameraCase& c, std::ostream* os) {
  *os << c.what;
}

class MainCameraChoice : public ::testing::TestWithParam<CameraCase> {};

TEST_P(MainCameraChoice, IsTheLowestEnabledNonOverlay) {
  const auto& c = GetParam();
  Fixture f;
  std::vector<Camera*> cams;
  for (size_t i = 0; i < c.depths.size(); ++i) {
    Camera& cam = f.addCamera("cam" + std::to_string(i), c.depths[i], c.overlay[i]);
    cam.setEnabled(c.enabled[i]);
    cams.push_back(&cam);
  }
  const Camera* main = mainCamera(f.w);
  EXPECT_EQ(main, c.expected < 0 ? nullptr : cams[static_cast<size_t>(c.expected)]) << c.what;
  EXPECT_EQ(f.plan().hasMain, c.expected >= 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MainCameraChoice,
    ::testing::Values(CameraCase{"lowest depth wins", {5, -2, 3}, {0, 0, 0}, {1, 1, 1}, 1},
                      CameraCase{"a tie goes to the first made", {1, 1}, {0, 0}, {1, 1}, 0},
                      CameraCase{"overlays never lead", {-9, 4}, {1, 0}, {1, 1}, 1},
                      CameraCase{"disabled cameras are skipped", {-9, 4}, {0, 0}, {0, 1}, 1},
                      CameraCase{"only overlays: no main view", {0}, {1}, {1}, -1}),
    ::rl::test::ByPrint());

TEST(ViewPlan, MainViewLeavesTheOverlaySubtreeToTheOverlayCamera) {
  Fixture f;
  f.addCamera("Main", 0);
  Camera& gunCam = f.addCamera("GunCam", 1, true);
  f.addShape("World", {0, 0, -10}, nullptr, {0.1f, 0, 0, 1});
  f.addShape("Gun", {0, 0, -1}, &gunCam.object(), {0.2f, 0, 0, 1});

  FramePlan p = f.plan();
  EXPECT_EQ(reds(p.main), std::vector<float>{0.1f});
  ASSERT_EQ(p.overlays.size(), 1u);
  EXPECT_EQ(reds(p.overlays[0]), std::vector<float>{0.2f});

  // With the gun camera off, the main view draws the gun like anything else.
  gunCam.setEnabled(false);
  p = f.plan();
  EXPECT_EQ(reds(p.main), (std::vector<float>{0.1f, 0.2f}));
  EXPECT_TRUE(p.overlays.empty());
}

TEST(ViewPlan, OverlaysDrawInDepthOrder) {
  Fixture f;
  f.addCamera("Main", 0);
  f.addCamera("Late", 7, true);
  f.addCamera("Early", -3, true);
  const FramePlan p = f.plan();
  ASSERT_EQ(p.overlays.size(), 2u);
  EXPECT_EQ(p.overlays[0].camera->object().name(), "Early");
  EXPECT_EQ(p.overlays[1].camera->object().name(), "Late");
}

TEST(ViewPlan, CullsWhatTheCameraCannotSee) {
  Fixture f;
  Camera& cam = f.addCamera("Main", 0);
  cam.farClip = 100;
  f.addShape("Ahead", {0, 0, -10}, nullptr, {0.1f, 0, 0, 1});
  f.addShape("Behind", {0, 0, 10}, nullptr, {0.2f, 0, 0, 1});
  f.addShape("FarLeft", {-500, 0, -10}, nullptr, {0.3f, 0, 0, 1});
  f.addShape("BeyondFar", {0, 0, -150}, nullptr, {0.4f, 0, 0, 1});
  // Its centre is behind the camera but the big box reaches into view.
  Shape& big = f.addShape("BigBehind", {0, 0, 3}, nullptr, {0.5f, 0, 0, 1});
  big.size = {10, 10, 10};
  const FramePlan p = f.plan();
  EXPECT_EQ(reds(p.main), (std::vector<float>{0.1f, 0.5f}));
  EXPECT_EQ(p.main.culled, 3u);
}

TEST(ViewPlan, CullingFollowsTheCameraTurn) {
  Fixture f;
  Camera& cam = f.addCamera("Main", 0);
  f.addShape("East", {10, 0, 0});
  EXPECT_TRUE(f.plan().main.items.empty());
  cam.object().setEulerAngles({0, -90, 0});  // turn right, toward +X
  EXPECT_EQ(f.plan().main.items.size(), 1u);
}

TEST(ViewPlan, SkipsInactiveObjectsDisabledShapesAndUnknownPrimitives) {
  Fixture f;
  f.addCamera("Main", 0);
  SceneObject& parent = f.w.createObject("Parent");
  f.addShape("UnderInactive", {0, 0, -5}, &parent, {0.1f, 0, 0, 1});
  parent.setActive(false);
  f.addShape("Disabled", {0, 0, -5}, nullptr, {0.2f, 0, 0, 1}).setEnabled(false);
  f.addShape("Odd", {0, 0, -5}, nullptr, {0.3f, 0, 0, 1}).primitive = "torus";
  f.addShape("Fine", {0, 0, -5}, nullptr, {0.4f, 0, 0, 1});
  std::unordered_set<std::string> unknown;
  const FramePlan p = planFrame(f.w, 1.5f, f.meshes, &unknown);
  EXPECT_EQ(reds(p.main), std::vector<float>{0.4f});
  EXPECT_EQ(unknown, std::unordered_set<std::string>{"torus"});
}

TEST(ViewPlan, ModelMatrixCarriesParentTransformOffsetAndSize) {
  Fixture f;
  f.addCamera("Main", 0);
  SceneObject& parent = f.w.createObject("Parent");
  parent.setLocalPosition({0, 0, -20});
  parent.setLocalScale(Vec3(2));
  Shape& s = f.addShape("Child", {1, 0, 0}, &parent);
  s.size = {1, 3, 1};
  s.offset = {0, 0.5f, 0};
  const FramePlan p = f.plan();
  ASSERT_EQ(p.main.items.size(), 1u);
  const glm::mat4& m = p.main.items[0].model;
  // The top of the box: local (0, 0.5) of the unit mesh, times size 3, plus the offset, in the parent's
  // scale.
  const Vec3 top = Vec3(m * Vec4(0, 0.5f, 0, 1));
  EXPECT_NEAR(top.x, 2, 1e-4f);
  EXPECT_NEAR(top.y, 2 * (0.5f + 1.5f), 1e-4f);
  EXPECT_NEAR(top.z, -20, 1e-4f);
}

TEST(ViewPlan, TranslucentShapesComeLastFarthestFirst) {
  Fixture f;
  f.addCamera("Main", 0);
  f.addShape("GlassNear", {0, 0, -4}, nullptr, {0.1f, 0, 0, 0.5f});
  f.addShape("Solid", {0, 0, -6}, nullptr, {0.2f, 0, 0, 1});
  f.addShape("GlassFar", {0, 0, -9}, nullptr, {0.3f, 0, 0, 0.5f});
  const FramePlan p = f.plan();
  ASSERT_EQ(p.main.items.size(), 3u);
  EXPECT_EQ(p.main.opaqueCount, 1u);
  EXPECT_FLOAT_EQ(p.main.items[0].color.r, 0.2f);
  EXPECT_FLOAT_EQ(p.main.items[1].color.r, 0.3f);
  EXPECT_FLOAT_EQ(p.main.items[2].color.r, 0.1f);
}

TEST(ViewPlan, OpaqueShapesAreGroupedByMeshSoEachMeshIsOneDraw) {
  Fixture f;
  f.addCamera("Main", 0);
  for (int i = 0; i < 6; ++i)
    f.addShape("S" + std::to_string(i), {0, 0, -5.0f - i}).primitive = i % 2 ? "sphere" : "box";
  const FramePlan p = f.plan();
  int runs = 1;
  for (size_t i = 1; i < p.main.items.size(); ++i) runs += p.main.items[i].mesh != p.main.items[i - 1].mesh;
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(f.meshes.size(), 2u) << "one cached mesh per primitive";
}

TEST(ViewPlan, ViewIgnoresAScaledCameraParent) {
  Fixture f;
  SceneObject& rig = f.w.createObject("Rig");
  rig.setLocalScale({3, 0.5f, 2});
  Camera& cam = f.addCamera("Main", 0, false, {0, 1, 0}, &rig);
  const glm::mat4 v = cameraView(cam);
  // A point 5 m ahead of the eye lands 5 m down the view axis.
  const Vec4 p = v * Vec4(cam.object().position() + Vec3(0, 0, -5), 1);
  EXPECT_NEAR(p.z, -5, 1e-4f);
  EXPECT_NEAR(p.x, 0, 1e-4f);
}

void expectSamePass(const ViewPass& got, const ViewPass& want, const std::string& what) {
  EXPECT_EQ(got.camera, want.camera) << what;
  EXPECT_EQ(got.opaqueCount, want.opaqueCount) << what;
  EXPECT_EQ(got.culled, want.culled) << what;
  EXPECT_EQ(got.billboards.size(), want.billboards.size()) << what;
  ASSERT_EQ(got.items.size(), want.items.size()) << what;
  for (size_t i = 0; i < got.items.size(); ++i) {
    EXPECT_EQ(got.items[i].mesh, want.items[i].mesh) << what << " item " << i;
    EXPECT_EQ(got.items[i].model, want.items[i].model) << what << " item " << i;
    EXPECT_EQ(got.items[i].color, want.items[i].color) << what << " item " << i;
  }
}

// The window plans into the same plan every frame: what was planned before must not linger, and equal
// shapes keep the order they were found in, as in a plan made afresh.
TEST(ViewPlan, APlanPlannedAgainInPlaceIsThePlanMadeAfresh) {
  Fixture f;
  Camera& main = f.addCamera("Main", 0);
  Camera& gunCam = f.addCamera("GunCam", 1, true);
  f.addShape("Gun", {0, 0, -1}, &gunCam.object(), {0.9f, 0, 0, 1});
  std::vector<Shape*> shapes;
  for (int i = 0; i < 8; ++i) {
    const float alpha = i % 3 == 0 ? 0.5f : 1;
    // Pairs at the same distance: a tie the order found has to settle.
    Shape& s =
        f.addShape("S" + std::to_string(i), {i % 2 ? 1.0f : -1.0f, 0, -5.0f - static_cast<float>(i / 2)},
                   nullptr, {0.1f * static_cast<float>(i), 0, 0, alpha});
    s.primitive = i % 4 < 2 ? "box" : "sphere";
    shapes.push_back(&s);
  }
  f.addShape("Behind", {0, 0, 30});
  FramePlan kept;
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"first frame", [] {}},
      {"the same frame again", [] {}},
      {"a shape goes and one moves",
       [&] {
         f.w.remove(&shapes[2]->object());
         shapes[5]->object().setLocalPosition({0, 2, -6});
         f.w.step();
       }},
      {"the overlay camera is switched off", [&] { gunCam.setEnabled(false); }},
      {"no main camera", [&] { main.setEnabled(false); }},
      {"both back", [&] {
         main.setEnabled(true);
         gunCam.setEnabled(true);
       }}};
  for (const auto& [what, change] : steps) {
    change();
    planFrame(f.w, 16.0f / 9.0f, f.meshes, kept);
    const FramePlan fresh = f.plan();
    EXPECT_EQ(kept.hasMain, fresh.hasMain) << what;
    expectSamePass(kept.main, fresh.main, std::string(what) + ": main");
    ASSERT_EQ(kept.overlays.size(), fresh.overlays.size()) << what;
    for (size_t i = 0; i < kept.overlays.size(); ++i)
      expectSamePass(kept.overlays[i], fresh.overlays[i], std::string(what) + ": overlay");
  }
}

}  // namespace
}  // namespace rl
