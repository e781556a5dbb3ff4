// SPDX-License-Identifier: MIT
// Component registration and the console's "navpath" and "navmesh".
#include "platform/core/folder.h"
#include "platform/core/object.h"
#include "platform/nav/nav.h"

namespace rl {

namespace {

// Describes the navigation components to the registry and provides two console commands. navFolder
// bundles registerNavComponents with the kCommands table, whose rows name runNavPath and
// runNavMesh as handlers. Both handlers fetch the NavModule through commandModule, return its
// failure if there is none, and otherwise write their answer to ctx.out.
CommandResult runNavPath(CommandContext& ctx) {
  float v[6];
  // Six arguments are read without checking how many there are; this rests on the 6, 6 in the
  // kCommands row.
  for (size_t i = 0; i < 6; ++i)
    if (!parseFloatArg(ctx.args[i], &v[i]))
      return CommandResult::malformed("navpath: \"" + printable(ctx.args[i]) + "\" is not a number");
  CommandResult fail;
  auto* m = commandModule<NavModule>(ctx, "navigation", &fail);
  if (!m) return fail;
  const auto path = m->findPath(Vec3(v[0], v[1], v[2]), Vec3(v[3], v[4], v[5]));
  if (!path) {
    // Finding no path is an answer, not a failed command, so the result is still ok and the text
    // can be compared.
    ctx.out << "no path\n";
    return CommandResult::ok();
  }
  // The corners include both ends, so a path of 4 prints 2. Fewer than two would wrap the unsigned
  // subtraction, hence the 0.
  const size_t turns = path->corners.size() >= 2 ? path->corners.size() - 2 : 0;
  ctx.out << "length " << formatNumber(path->length, 3) << " corners " << turns << "\n";
  return CommandResult::ok();
}

CommandResult runNavMesh(CommandContext& ctx) {
  CommandResult fail;
  auto* m = commandModule<NavModule>(ctx, "navigation", &fail);
  if (!m) return fail;
  // This must come before hasMesh and the counts, or they could describe the scene as it was
  // before a change.
  m->ensureBuilt();
  if (!m->hasMesh())
    ctx.out << "no mesh\n";
  else
    ctx.out << m->tileCount() << " tiles " << m->polygonCount() << " polygons\n";
  return CommandResult::ok();
}

// A setting the crowd takes at once when it changes while the agent walks.
void agentSetting(TypeBuilder<NavAgent>& b, std::string name, float NavAgent::*field, std::string doc) {
  // The lambdas outlive this call, so they capture the member pointer by value. The setter writes
  // the field before calling refresh, which therefore runs with the new value in place.
  b.property<float>(
      std::move(name), [field](const NavAgent& a) { return a.*field; },
      [field](NavAgent& a, float v) {
        a.*field = v;
        a.refresh();
      },
      std::move(doc));
}

}  // namespace

void registerNavComponents(Registry& r) {
  // The ranges below are only text for the reader. buildNavMesh compares the values with its own
  // limits, so a change to one needs the same change in the other.
  r.add<NavMeshSettings>("NavMeshSettings")
      .doc("How the scene's navigation mesh is built (the first one in the scene counts).")
      .setting("cellSize", &NavMeshSettings::cellSize, "metres, 0.05 to 5")
      .setting("cellHeight", &NavMeshSettings::cellHeight, "metres, 0.05 to 5")
      .setting("agentHeight", &NavMeshSettings::agentHeight, "clearance the mesh keeps, 0.1 to 20")
      .setting("agentRadius", &NavMeshSettings::agentRadius, "the mesh keeps this far from walls, 0 to 10")
      .setting("maxClimb", &NavMeshSettings::maxClimb, "steps up to this high are walkable, 0 to 20")
      .setting("maxSlope", &NavMeshSettings::maxSlope, "steepest walkable slope in degrees, 0 to 89")
      .setting("tileCells", &NavMeshSettings::tileCells, "cells along a tile's side, 16 to 256")
      .setting("ignoreTags", &NavMeshSettings::ignoreTags,
               "colliders on or under objects so tagged are not ground");
  auto b = r.add<NavAgent>("NavAgent");
  b.doc("Walks its object over the navigation mesh to a destination, avoiding the other agents.");
  agentSetting(b, "speed", &NavAgent::speed, "metres per second at most, 0 to 50");
  agentSetting(b, "acceleration", &NavAgent::acceleration, "metres per second per second");
  agentSetting(b, "radius", &NavAgent::radius, "kept apart from other agents by this much, up to 5");
  agentSetting(b, "height", &NavAgent::height, "metres");
  // Unlike the four settings above, these two are registered as plain fields, and changing them
  // does not call refresh.
  b.setting("stoppingDistance", &NavAgent::stoppingDistance, "arrived within this far of the destination")
      .setting("turnToMove", &NavAgent::turnToMove, "looks along its velocity")
      .property<Vec3>(
          "destination", [](const NavAgent& a) { return a.destination(); },
          [](NavAgent& a, Vec3 p) { a.setDestination(p); }, "where it walks to")
      .property<bool>(
          "arrived", [](const NavAgent& a) { return a.arrived(); },
          [](NavAgent& a, bool v) {
            // Arrival is worked out by the agent, so writing false has no effect.
            if (v) a.Stop();
          },
          "within stoppingDistance of its destination (setting true stops it)")
      .op("Stop", &NavAgent::Stop);
}

namespace {

constexpr CommandSpec kCommands[] = {
    {"navpath", "navpath <from x y z> <to x y z>", 6, 6,
     "Finds the way over the navigation mesh and prints its length (rounded to the millimetre) and the "
     "number of corners "
     "between its ends, or \"no path\" when either point is off the mesh or they are not connected.",
     "expect navpath 0 0 0 20 0 0 == \"length 24.113 corners 2\"", runNavPath},
    {"navmesh", "navmesh", 0, 0,
     "Prints the navigation mesh's tile and polygon counts (building it first if the scene changed), or "
     "\"no mesh\".",
     "navmesh", runNavMesh},
};

}  // namespace

const Folder& navFolder() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const Folder f{"platform/nav", registerNavComponents, kCommands};
  return f;
}

}  // namespace rl
