// SPDX-License-Identifier: MIT
// Component registration and the console's "follower" and "path".
#include "platform/core/folder.h"
#include "platform/core/object.h"
#include "platform/paths/paths.h"

namespace rl {

namespace {

// Makes the path components available to the registry and the console. pathsFolder hands out one
// Folder that ties the registration function to the command table, and the table's rows lead to
// runFollower and runPath. Both handlers look up their component on the object given as the first
// argument and write one line of state to ctx.out, changing nothing on the component's public
// settings. Registration binds plain fields directly, but sends the loop type, easing and pause
// through the follower's own methods.
CommandResult runFollower(CommandContext& ctx) {
  CommandResult fail;
  auto* f = commandComponent<PathFollower>(ctx, ctx.args[0], "PathFollower", &fail);
  if (!f) return fail;
  // The path reference can be empty, so it is tested before use and "none" is printed instead. The
  // loop type shown is the string as it was set, not the parsed value, so an unknown one appears
  // as written.
  ctx.out << "path " << (f->path ? objectPath(&f->path->object()) : std::string("none")) << " waypoint "
          << f->waypoint() << " next " << f->nextWaypoint() << " paused " << (f->paused() ? "true" : "false")
          << " loop " << f->loopType << " stopped " << (f->stopped() ? "true" : "false") << "\n";
  return CommandResult::ok();
}

CommandResult runPath(CommandContext& ctx) {
  CommandResult fail;
  auto* p = commandComponent<WaypointPath>(ctx, ctx.args[0], "WaypointPath", &fail);
  if (!p) return fail;
  // The length is taken with the default closed = false, so a looping follower's way back to the
  // start isn't counted: four waypoints on the corners of a 10 m square give 30 m, not 40.
  ctx.out << p->count() << " waypoints " << formatNumber(p->length(), 3) << " m "
          << (p->smooth ? "smooth" : "straight") << "\n";
  return CommandResult::ok();
}

}  // namespace

void registerPathsComponents(Registry& r) {
  // These settings write the fields and nothing more. New points therefore have no effect on
  // waypoints already read until Refresh runs, while smooth is looked up at each curve query and
  // only the drawn boxes lag behind.
  r.add<WaypointPath>("WaypointPath")
      .doc(
          "A path of waypoints: the object's children in order, or else its points; followers move along "
          "it. Fewer than two waypoints is an error in the log and nothing follows it.")
      .setting("points", &WaypointPath::points,
               "waypoints in the object's space, used when it has no children")
      .setting("smooth", &WaypointPath::smooth,
               "a Catmull-Rom curve through the waypoints, else straight lines")
      .setting("draw", &WaypointPath::draw,
               "shows the curve as thin boxes, a debug aid (Refresh after a change)")
      .setting("drawColor", &WaypointPath::drawColor, "colour of the drawn curve")
      .op("Refresh", &WaypointPath::Refresh);
  // loopType and easing are properties because the follower also holds parsed copies, loop_ and
  // easing_; writing only the strings would leave those behind. Setting paused to true calls
  // Pause(0), which has no time limit, and false calls Resume.
  r.add<PathFollower>("PathFollower")
      .doc(
          "Moves its object along a WaypointPath. Loop types at the end: \"none\" (stop, or the game's "
          "end-of-path action), \"loop\", \"pingPong\", \"random\" (shuffled), \"yoyo\" (runs back facing "
          "out).")
      .setting("path", &PathFollower::path, "the WaypointPath to follow")
      .setting("speed", &PathFollower::speed, "metres per second along the curve, 0 to 1000")
      .setting("startWaypoint", &PathFollower::startWaypoint, "the waypoint it starts on")
      .property<std::string>(
          "loopType", [](const PathFollower& f) { return f.loopType; },
          [](PathFollower& f, std::string v) { f.setLoopType(std::move(v)); },
          "none, loop, pingPong, random or yoyo")
      .property<std::string>(
          "easing", [](const PathFollower& f) { return f.easing; },
          [](PathFollower& f, std::string v) { f.setEasing(std::move(v)); },
          "per segment: linear, easeIn, easeOut or easeInOut")
      .setting("lookAlongPath", &PathFollower::lookAlongPath, "turns to look along the way")
      .setting("turnRate", &PathFollower::turnRate, "degrees per second; 0 or less turns at once")
      .setting("upright", &PathFollower::upright, "looks along the horizontal direction only")
      .setting("followGround", &PathFollower::followGround, "stands on the collider below (a downward ray)")
      .setting("groundOffset", &PathFollower::groundOffset, "height above the ground when following it")
      .setting("events", &PathFollower::events, "bound operations run when their waypoint is reached")
      .setting("eventWaypoints", &PathFollower::eventWaypoints,
               "the waypoint of each event; without an entry event i belongs to waypoint i")
      .property<bool>(
          "paused", [](const PathFollower& f) { return f.paused(); },
          [](PathFollower& f, bool v) { v ? f.Pause(0) : f.Resume(); },
          "paused (setting true pauses until resumed)")
      .op("Pause", &PathFollower::PauseFor)
      .op("Resume", &PathFollower::Resume)
      .op("Restart", &PathFollower::Restart);
}

namespace {

// The last text of each row is an expected output, so the wording and field order printed by the
// handlers must change together with it.
constexpr CommandSpec kCommands[] = {
    {"follower", "follower <object>", 1, 1,
     "Prints the object's PathFollower: its path, the waypoint last reached, the next one, paused, the "
     "loop type and whether it has stopped.",
     "expect follower Soldier1 == \"path Paths/A waypoint 2 next 3 paused false loop loop stopped false\"",
     runFollower},
    {"path", "path <object>", 1, 1,
     "Prints the object's WaypointPath: the number of waypoints, the length in metres (rounded to the "
     "millimetre) and "
     "smooth or straight.",
     "expect path Paths/A == \"4 waypoints 30 m straight\"", runPath},
};

}  // namespace

const Folder& pathsFolder() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for callers that hold on to it.
  static const Folder f{"platform/paths", registerPathsComponents, kCommands};
  return f;
}

}  // namespace rl
