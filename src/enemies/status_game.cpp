// SPDX-License-Identifier: MIT
#include "enemies/status_game.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "enemies/death_rules.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/core/object.h"
#include "platform/core/world.h"
#include "platform/kit/kit.h"
#include "platform/kit/ragdoll.h"
#include "platform/paths/path_follower.h"
#include "platform/physics/physics.h"
#include "state/combat_log.h"
#include "state/keys.h"
#include "state/level_manager.h"
#include "state/mission_table.h"

namespace rl {

namespace {

constexpr const char* kExplosionTemplate = "Fire";
constexpr double kDeadBodyLife = 5;

// Later scenes play their enemies' animations faster.
struct SceneSpeed {
  std::string_view scene;
  float speed;
};
constexpr SceneSpeed kSceneSpeeds[] = {
    {keys::kScene2, 1.5f}, {keys::kScene3, 1.75f}, {keys::kScene4, 2.0f}, {keys::kScene5, 2.25f}};

struct KillCounters {
  std::array<int, std::size(kEnemyKinds)> byKind{};
  int none = 0;
};

}  // namespace

int& StatusGame::kills(World& w, EnemyKind kind) {
  KillCounters& k = w.state<KillCounters>();
  const int i = kindIndex(kind);
  if (i < 0) {
    k.none = 0;
    return k.none;
  }
  return k.byKind[static_cast<size_t>(i)];
}

int& StatusGame::soldierKills(World& w) {
  return kills(w, EnemyKind::Soldier);
}

int& StatusGame::tankKills(World& w) {
  return kills(w, EnemyKind::Tank);
}

int& StatusGame::heliKills(World& w) {
  return kills(w, EnemyKind::Heli);
}

void StatusGame::resetKills(World& w) {
  w.state<KillCounters>() = {};
}

std::string StatusGame::killsText(World& w) {
  std::string out;
  for (const EnemyKindWord& k : kEnemyKinds) {
    std::string word(k.word);
    for (char& ch : word) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    out += (out.empty() ? "" : " ") + word + " " + std::to_string(kills(w, k.kind));
  }
  return out;
}

void StatusGame::onCreate() {
  resetKills(world());
  SceneBuilder* b = world().sceneBuilder();
  explodeEffect = b && b->hasTemplate(kExplosionTemplate) ? TemplateRef{kExplosionTemplate} : TemplateRef{};
  sound = object().getComponent<AudioSource>();
  enemyTransform = object().getComponent<PathFollower>();
  enemyAnim = object().getComponent<StateMachine>();
  if (enemyAnim)
    for (const SceneSpeed& s : kSceneSpeeds)
      if (world().sceneName() == s.scene) enemyAnim->setSpeed(s.speed);
}

void StatusGame::ApplyDamage(int damage, Vec3 velocity, int deadIndex) {
  if (hp <= 0) return;
  velocityDamage = velocity;
  // Saturating: a huge damage from a scene or the console must not wrap hp back above 0.
  const long long left = static_cast<long long>(hp) - damage;
  hp = left < INT32_MIN ? INT32_MIN : (left > INT32_MAX ? INT32_MAX : static_cast<int>(left));
  if (hp <= 0) Dead(deadIndex);
}

void StatusGame::noteHit(bool head, Vec3 where) {
  if (hp > 0)
    CombatLog::of(world()).record(
        {CombatEvent::Type::Hit, head, std::string(kindWord(kind())), world().time(), where});
}

void StatusGame::count() {
  if (kind() != EnemyKind::None) ++kills(world(), kind());
}

void StatusGame::stop() {
  if (PathFollower* f = enemyTransform.get()) f->Pause(0);
}

void StatusGame::playSound() {
  if (AudioSource* s = sound.get(); s && !s->clip.empty()) s->playOneShot(s->clip);
}

void StatusGame::rootMotionOff() {
  if (StateMachine* m = enemyAnim.get()) m->setRootMotion(false);
}

void StatusGame::deadAnimation() {
  if (StateMachine* m = enemyAnim.get()) m->setBool("Dead", true);
}

void StatusGame::explode() {
  if (!explodeEffect.empty()) world().spawn(explodeEffect, object().position(), object().rotation());
}

void StatusGame::Dead(int index) {
  const DeathSteps steps =
      deathSteps(missionTable(world()).deaths(LevelManager::levelLoaded(world())), object().name());
  CombatLog::of(world()).record({CombatEvent::Type::Kill, index == kHeadDeadBody,
                                 std::string(kindWord(kind())), world().time(), object().position()});
  if (steps.count) count();
  if (steps.stop) stop();
  if (steps.sound) playSound();
  if (steps.rootMotionOff) rootMotionOff();
  if (steps.deadAnimation) deadAnimation();
  if (steps.explode) explode();

  if (index >= 0 && index < static_cast<int>(deadbody.size()) && !deadbody[index].empty()) {
    if (SceneObject* copy = world().spawn(deadbody[index], object().position(), object().rotation())) {
      ragdollReplace = copy->getComponentInChildren<Ragdoll>(true);
      actioncam = world().findComponent<ActionCamera>();
      if (ActionCamera* cam = actioncam.get()) cam->lookAtTarget = copy;
      CopyTransformsRecurse(object(), *copy);
      world().remove(copy, kDeadBodyLife);
      world().remove(&object());
    }
  }
  world().remove(&object(), kDyingLife);
}

void StatusGame::CopyTransformsRecurse(SceneObject& src, SceneObject& dst) {
  dst.setPositionAndRotation(src.position(), src.rotation());
  ActionCamera* cam = actioncam.get();
  Ragdoll* rag = ragdollReplace.get();
  if (cam && rag && cam->targetRoot.get() == &object()) {
    cam->lookAtTarget = rag->lookAt;
    // A limp figure is many bodies held by joints: the push goes to all of it, shared by mass, so the
    // body flies as one; a ragdoll that is one body takes it on that body.
    if (rag->body())
      rag->addImpulse(velocityDamage);
    else if (RigidBody* body = rag->object().getComponent<RigidBody>())
      body->addImpulse(velocityDamage);
  }
  for (SceneObject* d : dst.children()) {
    for (SceneObject* s : src.children())
      if (s->name() == d->name()) {
        CopyTransformsRecurse(*s, *d);
        break;
      }
  }
}

}  // namespace rl
