// SPDX-License-Identifier: MIT
// The enemies folder: the enemy components and their console commands.
#include <glm/geometric.hpp>
#include <ostream>
#include <string>

#include "enemies/enemies.h"
#include "platform/core/folder.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace rl {

namespace {

// The push of a console hit: a kit bullet's default hit force.
constexpr float kConsoleHitForce = 50;

// The kit receiver's settings, which every hit zone carries.
template <class T>
TypeBuilder<T>& receiverSettings(TypeBuilder<T>& b) {
  return b
      .setting("root", &HitReceiver::root, "the object the hit belongs to; default: the top of the hierarchy")
      .setting("impactEffect", &HitReceiver::impactEffect, "spawned by the bullet at the hit point")
      .setting("decalEffect", &HitReceiver::decalEffect, "spawned at the hit point facing along the shot")
      .setting("decalLifetime", &HitReceiver::decalLifetime, "seconds before the decal is removed")
      .setting("hitSounds", &HitReceiver::hitSounds, "one is picked at random for each hit");
}

CommandResult cmdKills(CommandContext& c) {
  World& w = c.world;
  // One count per kind, as formatNumbers writes a list.
  std::string counts = "[";
  for (const EnemyKindWord& k : kEnemyKinds)
    counts += (counts.size() > 1 ? "," : "") + formatNumber(double(StatusGame::kills(w, k.kind)));
  c.out << counts << "]\n";
  return CommandResult::ok();
}

CommandResult cmdFailed(CommandContext& c) {
  c.out << (PathEnd::Failed(c.world) ? "true" : "false") << "\n";
  return CommandResult::ok();
}

CommandResult cmdDamage(CommandContext& c) {
  const auto& a = c.args;
  if (a.size() == 3 && a[2] != "head" && a[2] != "body")
    return CommandResult::malformed("usage: damage <object> <amount> [head|body]");
  int amount = 0;
  if (!parseIntArg(a[1], &amount)) return CommandResult::malformed("damage: the amount is a whole number");
  CommandResult fail;
  StatusGame* s = commandComponent<StatusGame>(c, a[0], "StatusGame", &fail);
  if (!s) return fail;
  const SceneObject& o = s->object();
  Vec3 push(0);
  if (SceneObject* p = c.world.findWithTag("Player")) {
    const Vec3 d = o.position() - p->position();
    if (glm::dot(d, d) > 1e-12f) push = glm::normalize(d) * kConsoleHitForce;
  }
  const bool head = a.size() == 3 && a[2] == "head";
  s->noteHit(head, o.position());  // as a hit zone notes it, for the screen's markers
  s->ApplyDamage(amount, push, head ? StatusGame::kHeadDeadBody : c.world.random().range(0, 2));
  return CommandResult::ok();
}

constexpr CommandSpec kCommands[] = {
    {"kills", "kills", 0, 0, "query: the kill counters, one per enemy kind: [soldiers, tanks, helicopters]",
     "expect kills == [1, 0, 0]", cmdKills},
    {"failed", "failed", 0, 0, "query: whether an enemy got through (the failure flag)",
     "expect failed == false", cmdFailed},
    {"damage", "damage <object> <amount> [head|body]", 2, 3,
     "damages the object's StatusGame as a hit zone would: head picks dead body 2, body (the default) 0 or 1 "
     "at random; the push points from the player to the object",
     "damage \"Soldier Path 1\" 100 head", cmdDamage},
};

}  // namespace

void registerEnemyComponents(Registry& r) {
  auto sg = r.add<StatusGame>("StatusGame");
  sg.doc(
        "An enemy's hit points and death: counts the kill by kind, stops it, plays its death, swaps it "
        "for a dead body in its pose and removes it.")
      .setting("deadbody", &StatusGame::deadbody,
               "dead-body templates: 0 and 1 for body hits, 2 for head hits")
      .setting("hp", &StatusGame::hp, "hit points; at 0 or below the enemy is dead")
      .property<int>(
          "solider", [](const StatusGame& s) { return StatusGame::soldierKills(s.world()); },
          [](StatusGame& s, int v) { StatusGame::soldierKills(s.world()) = v; },
          "the world's: soldiers killed this mission")
      .property<int>(
          "tank", [](const StatusGame& s) { return StatusGame::tankKills(s.world()); },
          [](StatusGame& s, int v) { StatusGame::tankKills(s.world()) = v; },
          "the world's: tanks killed this mission")
      .property<int>(
          "heli", [](const StatusGame& s) { return StatusGame::heliKills(s.world()); },
          [](StatusGame& s, int v) { StatusGame::heliKills(s.world()) = v; },
          "the world's: helicopters killed this mission")
      .property<Vec3>(
          "velositydamage", [](const StatusGame& s) { return s.lastPush(); }, [](StatusGame&, Vec3) {},
          "read-only: the push of the last damage taken");

  auto body = r.add<HitBody>("Hit_Body");
  body.doc("A body zone: a bullet hit damages the StatusGame on this object and picks dead body 0 or 1.");
  receiverSettings(body);
  auto head = r.add<HitHead>("Hit_Head");
  head.doc("The head zone: a bullet hit does three times the damage to the root's StatusGame, dead body 2.");
  receiverSettings(head);

  r.add<Enemy>("Enemy")
      .doc("A wandering soldier: runs to random points of the field, playing the legacy clip \"Run\".")
      .setting("Myself", &Enemy::Myself, "the object whose clip player plays \"Run\"")
      .setting("Speed", &Enemy::Speed, "units per second")
      .setting("targetPosition", &Enemy::targetPosition, "the point it runs to")
      .setting("timethink", &Enemy::timethink, "frames left before a new target is drawn");
  r.add<HeliFly>("HeliFly")
      .doc("Climbs to flyingHeight, then turns towards the \"Player\" and flies at it.")
      .setting("moveSpeed", &HeliFly::moveSpeed, "forward speed, units per second")
      .setting("rotationSpeed", &HeliFly::rotationSpeed, "turning: interpolation factor per second")
      .setting("flyingHeight", &HeliFly::flyingHeight, "world height it climbs to first")
      .setting("AutoDestroy", &HeliFly::AutoDestroy,
               "never climbs; removed 50 seconds after its first frame");
  r.add<DestinationController>("DestinationController")
      .doc("Walks its object's NavAgent to the target object, wherever that is now.")
      .setting("target", &DestinationController::target, "the destination object");
  r.add<LevelFailureForHeli>("LevelFailureforHeli")
      .doc("The failure trigger: a touch by an object named exactly \"Heli\" fails the mission.")
      .property<bool>(
          "Failed", [](const LevelFailureForHeli& l) { return PathEnd::Failed(l.world()); },
          [](LevelFailureForHeli& l, bool v) { PathEnd::Failed(l.world()) = v; },
          "the world's: an enemy got through");
  r.add<Rotate>("Rotate").doc("Turns its object about its up axis by 0.5 degrees a frame.");
  r.add<RotateWing>("RotateWing").doc("Spins a rotor about its up axis by 1000 degrees a frame.");
}

const Folder& enemiesFolder() {
  static const Folder f{"enemies", registerEnemyComponents, kCommands};
  return f;
}

}  // namespace rl
