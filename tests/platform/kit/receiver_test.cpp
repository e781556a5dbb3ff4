// SPDX-License-Identifier: MIT
// The hit receiver's own hit handling: the root it defaults to, the hit sound's temporary object and
// the decal.
#include <gtest/gtest.h>

#include <unistd.h>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>

#include "kit_fixture.h"
#include "platform/audio/audio.h"

namespace rl::test {
namespace {

class ReceiverTest : public KitWorld {
 protected:
  ReceiverTest() {
    static std::atomic<int> n{0};
    dir = std::filesystem::temp_directory_path() /
          ("rl-kit-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    std::filesystem::create_directories(dir / "sounds");
    for (const char* name : {"thud", "ping"})
      std::ofstream(dir / "sounds" / (std::string(name) + ".json"))
          << R"({"type": "click", "duration": 0.05, "frequency": 900})";
    world->setContentDir(dir.string());
    audio = &installAudio(*world);
    audio->library().setContentDir(dir.string());
  }
  ~ReceiverTest() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::vector<SceneObject*> soundObjects() const {
    std::vector<SceneObject*> out;
    for (SceneObject* o : world->allObjects())
      if (o->getComponent<AudioSource>()) out.push_back(o);
    return out;
  }

  std::filesystem::path dir;
  AudioModule* audio = nullptr;
  std::vector<HitRecord> hits;
};

TEST_F(ReceiverTest, RootDefaultsToTheTopOfTheHierarchyAndASetRootIsKept) {
  SceneObject& enemy = make("Enemy");
  SceneObject& spine = make("Spine", &enemy);
  SceneObject& head = make("Head", &spine);
  auto& byDefault = head.addComponent<HitReceiver>();
  EXPECT_EQ(byDefault.root.get(), &enemy);

  SceneObject& other = make("Other");
  SceneObject& arm = make("Arm", &other);
  auto r = std::make_unique<HitReceiver>();
  r->root = &arm;
  auto& chosen = static_cast<HitReceiver&>(arm.addComponent(std::move(r)));
  EXPECT_EQ(chosen.root.get(), &arm);
}

TEST_F(ReceiverTest, AHitPlaysOneOfItsSoundsAtThePointOnAnObjectRemovedThreeSecondsLater) {
  auto& r = target("Board", -5, &hits);
  r.hitSounds = {{"thud"}, {"ping"}};
  bullet(Vec3(0.5f, 0, 0));
  frames(5);
  ASSERT_EQ(hits.size(), 1u);
  auto played = audio->takePlayed();
  ASSERT_EQ(played.size(), 1u);
  EXPECT_TRUE(played[0].clip == "thud" || played[0].clip == "ping") << played[0].clip;
  EXPECT_NEAR(glm::distance(played[0].position, hits[0].point), 0, 1e-4);
  auto objs = soundObjects();
  ASSERT_EQ(objs.size(), 1u);
  Ref<SceneObject> sound = objs[0];
  EXPECT_NEAR(glm::distance(sound->position(), hits[0].point), 0, 1e-4);
  frames(170);  // 2.9 s after the hit
  EXPECT_TRUE(sound);
  frames(10);
  EXPECT_FALSE(sound);
}

TEST_F(ReceiverTest, EverySoundIsPickedOverManyHits) {
  SceneObject& o = make("Board");
  auto& r = o.addComponent<HitReceiver>();
  r.hitSounds = {{"thud"}, {"ping"}};
  std::set<std::string> heard;
  for (int i = 0; i < 40; ++i) r.playHitSound(Vec3(0));
  for (const auto& p : audio->takePlayed()) heard.insert(p.clip);
  EXPECT_EQ(heard, (std::set<std::string>{"ping", "thud"}));
}

TEST_F(ReceiverTest, TheDecalFacesAlongTheShotTiltedDownAndGoesAfterItsLifetime) {
  auto& r = target("Board", -5, &hits);
  r.decalEffect = {"Hole"};
  r.decalLifetime = 1;
  // A shot going right and away: the decal looks the same way, a little lower.
  const Vec3 dir = glm::normalize(Vec3(1, 0, -4));
  bullet(Vec3(-1, 0, 0), dir);
  frames(5);
  ASSERT_EQ(hits.size(), 1u);
  Ref<SceneObject> hole = world->find("Hole");
  ASSERT_TRUE(hole);
  EXPECT_NEAR(glm::distance(hole->position(), hits[0].point), 0, 1e-4);
  const Vec3 f = hole->forward();
  EXPECT_LT(f.y, -0.05f);  // tilted down
  EXPECT_GT(f.y, -0.35f);  // only slightly
  const Vec3 flat = glm::normalize(Vec3(f.x, 0, f.z));
  EXPECT_NEAR(glm::dot(flat, dir), 1, 1e-4);  // along the shot
  frames(55);
  EXPECT_TRUE(hole);
  frames(10);
  EXPECT_FALSE(hole);
}

TEST_F(ReceiverTest, WithoutSoundsOrDecalAHitLeavesNothingBehind) {
  target("Board", -5, &hits);
  bullet().destroyOnHit = true;
  const size_t before = world->allObjects().size();
  frames(5);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_TRUE(audio->takePlayed().empty());
  EXPECT_EQ(world->allObjects().size(), before - 1);  // only the bullet went
}

}  // namespace
}  // namespace rl::test
