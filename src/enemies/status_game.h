// SPDX-License-Identifier: MIT
#pragma once
// An enemy's health and death, on the enemy's top object (the one its mover moves and its death
// removes). The hit zones call ApplyDamage; the hit that brings hp to 0 or below runs Dead once:
// the kill is counted by kind, the enemy stops, plays its death sound and its death animation or an
// explosion (by mission and kind), is swapped for a dead body in its pose, and is removed.
//
// The kill counters, one per kind of kEnemyKinds, are the world's (0 in a new world, kept from one
// scene to the next). Every enemy's creation sets them all to 0; each counted kill adds 1 to its
// kind's; the mission controller reads them on a success. soldierKills, tank and heli are the counters of
// the game's own three kinds.
//
// Missing pieces are skipped silently: no animation state machine, no path follower, no audio
// source, no "Fire" template, no action camera, a dead body without a ragdoll or rigid body, and a
// dead-body index outside deadbody (no dead body; the rest of the death goes on).
#include <string>
#include <vector>

#include "enemies/enemy_kind.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/values.h"

namespace rl {

class AudioSource;
class StateMachine;
class ActionCamera;
class Ragdoll;
class PathFollower;

class StatusGame : public Component {
 public:
  std::vector<TemplateRef> deadbody;  // 0 and 1: body hits, 2: head hits
  int hp = 100;

  // The kills of a kind (None has a counter of its own that no kill adds to).
  static int& kills(World& w, EnemyKind kind);
  static int& soldierKills(World& w);
  static int& tankKills(World& w);
  static int& heliKills(World& w);
  static void resetKills(World& w);
  // "soldier 2 tank 0 heli 1": every kind's word in lower case and its kills, in kEnemyKinds' order.
  static std::string killsText(World& w);

  // The dead body a head hit leaves.
  static constexpr int kHeadDeadBody = 2;

  // A hit zone's bullet reached this enemy: noted in the world's combat log while it is alive.
  void noteHit(bool head, Vec3 where);

  // Seconds a dying enemy stays in the scene (a helicopter's wreck flies on meanwhile).
  static constexpr double kDyingLife = 3;

  void onCreate() override;

  void ApplyDamage(int damage, Vec3 velocity, int deadIndex);
  void Dead(int index);
  void CopyTransformsRecurse(SceneObject& src, SceneObject& dst);

  // Read-only views for the console and tests.
  EnemyKind kind() const { return enemyKindOf(object().name()); }
  Vec3 lastPush() const { return velocityDamage; }
  const TemplateRef& explosion() const { return explodeEffect; }

 private:
  // The steps of the per-mission handling.
  void count();
  void stop();
  void playSound();
  void rootMotionOff();
  void deadAnimation();
  void explode();

  Ref<AudioSource> sound;
  TemplateRef explodeEffect;
  Ref<StateMachine> enemyAnim;
  Ref<PathFollower> enemyTransform;
  Vec3 velocityDamage{0};
  Ref<ActionCamera> actioncam;
  Ref<Ragdoll> ragdollReplace;
};

}  // namespace rl
