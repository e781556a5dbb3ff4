// Component registration and the console's "follower" and "path".
#include <cstdio>

#include "platform/core/object.h"
#include "platform/paths/paths.h"

namespace rl {

namespace {

std::string fixed3(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(v));
  if (std::string(buf) == "-0.000") return "0.000";
  return buf;
}

CommandResult runFollower(CommandContext& ctx) {
  if (ctx.args.size() != 1) return CommandResult::malformed("usage: follower <object>");
  SceneObject* o = ctx.world.findAny(ctx.args[0]);
  if (!o) return CommandResult::failed("no object \"" + printable(ctx.args[0]) + "\"");
  auto* f = o->getComponent<PathFollower>();
  if (!f) return CommandResult::failed(objectPath(o) + " has no PathFollower");
  ctx.out << "path " << (f->path ? objectPath(&f->path->object()) : std::string("none")) << " waypoint "
          << f->waypoint() << " next " << f->nextWaypoint() << " paused " << (f->paused() ? "true" : "false")
          << " loop " << f->loopType << " stopped " << (f->stopped() ? "true" : "false") << "\n";
  return CommandResult::ok();
}

CommandResult runPath(CommandContext& ctx) {
  if (ctx.args.size() != 1) return CommandResult::malformed("usage: path <object>");
  SceneObject* o = ctx.world.findAny(ctx.args[0]);
  if (!o) return CommandResult::failed("no object \"" + printable(ctx.args[0]) + "\"");
  auto* p = o->getComponent<WaypointPath>();
  if (!p) return CommandResult::failed(objectPath(o) + " has no WaypointPath");
  ctx.out << p->count() << " waypoints " << fixed3(p->length()) << " m "
          << (p->smooth ? "smooth" : "straight") << "\n";
  return CommandResult::ok();
}

}  // namespace

void registerPathsComponents(Registry& r) {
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

void registerPathsCommands(Commands& c) {
  c.add(
      {"follower", "follower <object>",
       "Prints the object's PathFollower: its path, the waypoint last reached, the next one, paused, the "
       "loop type and whether it has stopped.",
       "expect follower Soldier1 == \"path Paths/A waypoint 2 next 3 paused false loop loop stopped false\"",
       runFollower});
  c.add({"path", "path <object>",
         "Prints the object's WaypointPath: the number of waypoints, the length in metres (3 decimals) and "
         "smooth or straight.",
         "expect path Paths/A == \"4 waypoints 30.000 m straight\"", runPath});
}

}  // namespace rl
