// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "platform/core/object.h"
#include "platform/core/view.h"
#include "platform/fx/particle_emitter.h"
#include "platform/render/view_plan.h"

namespace rl {
namespace {

// A camera at the origin looking down -Z and one emitter whose particles the test places by hand.
struct ParticleView {
  World w;
  MeshCache meshes;
  SceneObject& cam = w.createObject("Cam");
  SceneObject& fx = w.createObject("Fx");
  ParticleEmitter& e = fx.addComponent<ParticleEmitter>();
  ParticleView() {
    cam.addComponent<Camera>();
    e.Stop();
    e.Clear();
    e.speed = 0;
    e.coneAngle = 0;
    e.lifetime = 10;
  }
  void emitAt(Vec3 p) {
    fx.setPosition(p);
    e.Emit(1);
  }
  FramePlan plan() { return planFrame(w, 16.0f / 9.0f, meshes); }
};

TEST(ParticlePlan, BillboardsInViewAreDrawnFarToNear) {
  ParticleView v;
  v.emitAt({0, 0, -5});
  v.emitAt({0, 0, -20});
  v.emitAt({0, 0, 30});  // behind the camera
  v.emitAt({1, 0, -10});
  const FramePlan p = v.plan();
  ASSERT_EQ(p.main.billboards.size(), 3u);
  EXPECT_FLOAT_EQ(p.main.billboards[0].position.z, -20);
  EXPECT_FLOAT_EQ(p.main.billboards[1].position.z, -10);
  EXPECT_FLOAT_EQ(p.main.billboards[2].position.z, -5);
  EXPECT_EQ(p.main.culled, 1u);
}

TEST(ParticlePlan, SizeColourSpaceAndLookCarryIntoThePlan) {
  struct Case {
    const char* what;
    bool worldSpace;
    const char* look;
    size_t billboards, items;
    float expectZ;
  };
  const Case cases[] = {
      {"world-space billboard stays where born", true, "billboard", 1, 0, -10},
      {"local-space billboard moves with its object", false, "billboard", 1, 0, -14},
      {"cubes are shapes", true, "cube", 0, 1, -10},
  };
  for (const Case& c : cases) {
    ParticleView v;
    v.e.worldSpace = c.worldSpace;
    v.e.setLook(c.look);
    v.e.startSize = 0.5f;
    v.e.endSize = 0.5f;
    v.e.startColor = v.e.endColor = {0.2f, 0.4f, 0.6f, 0.5f};
    v.emitAt({0, 0, -10});
    v.fx.setPosition({0, 0, -14});
    const FramePlan p = v.plan();
    ASSERT_EQ(p.main.billboards.size(), c.billboards) << c.what;
    ASSERT_EQ(p.main.items.size(), c.items) << c.what;
    if (c.billboards) {
      EXPECT_NEAR(p.main.billboards[0].position.z, c.expectZ, 1e-4) << c.what;
      EXPECT_FLOAT_EQ(p.main.billboards[0].size, 0.5f);
      EXPECT_FLOAT_EQ(p.main.billboards[0].color.a, 0.5f);
    } else {
      EXPECT_NEAR(p.main.items[0].model[3].z, c.expectZ, 1e-4) << c.what;
      EXPECT_EQ(p.main.opaqueCount, 0u) << "a see-through cube is drawn with the translucent shapes";
    }
  }
}

TEST(ParticlePlan, HiddenEmittersAndFadedParticlesDrawNothing) {
  ParticleView v;
  v.emitAt({0, 0, -10});
  v.fx.setActive(false);
  EXPECT_TRUE(v.plan().main.billboards.empty()) << "an inactive object";
  v.fx.setActive(true);
  v.e.startColor.a = v.e.endColor.a = 0;
  EXPECT_TRUE(v.plan().main.billboards.empty()) << "fully transparent";
}

}  // namespace
}  // namespace rl
