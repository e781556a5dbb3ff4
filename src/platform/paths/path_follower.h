// SPDX-License-Identifier: MIT
#pragma once
// A path follower moves its object along a WaypointPath at a speed, from a start waypoint, easing in
// and out of waypoints as asked, turning to look along the way at a limited rate, and optionally
// standing on the ground below (a downward ray cast). It keeps moving whether or not anything draws it.
//
// At the end of the path it acts by its loop type:
//   "none"      stop at the last waypoint, or hand the follower to the world's PathEndAction (below)
//   "loop"      go on from the last waypoint to the first and round again (the curve closes)
//   "pingPong"  reverse the waypoint order and start again: turn round and walk back, for ever
//   "yoyo"      run back along the path without turning round (it keeps facing the outward way)
//   "random"    shuffle the waypoints and start again from where it stands (the world's Random)
// An unknown loop type or easing is an error in the log; such a follower stays where it is. The path
// is read when it starts (before its first frame; Restart reads it again); a loop type or easing set
// through setLoopType / setEasing (the registry's settings do) applies at once.
//
// Waypoint events: events[i] runs when waypoint eventWaypoints[i] is reached (waypoint i when
// eventWaypoints has no entry i), once per arrival, through the registry's bound operations.
// Pause(seconds): above 0 resumes after that many seconds of scaled time; 0 pauses until Resume.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/values.h"
#include "platform/paths/waypoint_path.h"

namespace rl {

class PathFollower;
class World;
class PhysicsModule;

// What happens when a follower with loop type "none" reaches its last waypoint. The game installs
// its own with setPathEndAction (the platform default just stops the follower there). Called once per
// follower, from the follower's frame step; the follower is already stopped when it is called.
class PathEndAction {
 public:
  virtual ~PathEndAction() = default;
  virtual void pathEnded(PathFollower& follower) = 0;
};

enum class LoopType { None, Loop, PingPong, Random, Yoyo, Invalid };
enum class Easing { Linear, EaseIn, EaseOut, EaseInOut, Invalid };
LoopType parseLoopType(const std::string& s);
Easing parseEasing(const std::string& s);
// The eased fraction of a segment at time fraction u in [0, 1].
float ease(Easing e, float u);

class PathFollower : public Component {
 public:
  Ref<WaypointPath> path;
  float speed = 3;        // metres per second along the curve (0 to kMaxSpeed)
  int startWaypoint = 0;  // where it starts (clamped into the path)
  std::string loopType = "none";
  std::string easing = "linear";  // "linear", "easeIn", "easeOut", "easeInOut" (per segment)
  bool lookAlongPath = true;
  float turnRate = 360;  // degrees per second; 0 or less turns at once
  bool upright = true;   // looks along the path's horizontal direction only
  bool followGround = false;
  float groundOffset = 0;  // height above the ground when following it
  std::vector<Binding> events;
  std::vector<int> eventWaypoints;

  static constexpr float kMaxSpeed = 1000;

  void onStart() override;
  void onUpdate() override;

  void setLoopType(std::string type);
  void setEasing(std::string e);

  void Pause(float seconds);
  void Resume();
  // Pause with whole seconds, for bindings and the console.
  void PauseFor(int seconds) { Pause(static_cast<float>(seconds)); }
  // Back to the start waypoint and moving (after a stop at the end, too).
  void Restart();

  bool paused() const { return paused_; }
  // Stopped for good: the end of a "none" path, or a path or setting it cannot follow.
  bool stopped() const { return stopped_; }
  bool atEnd() const { return ended_; }
  float pauseLeft() const { return timedPause_ ? pauseLeft_ : 0; }
  // The waypoint it last reached (the start waypoint before it reaches any) and the one it heads to.
  int waypoint() const { return from_; }
  int nextWaypoint() const { return to_; }
  // Arrivals so far (each fires that waypoint's event once).
  long arrivals() const { return arrivals_; }

  // Advances the follower by dt seconds now (the frame step calls it with the frame time).
  void advance(float dt);

 private:
  void begin();
  void enterSegment();
  void arrive();
  void nextPass();
  void place(bool turnAtOnce, float dt);
  void fireEvent(int wp);
  std::optional<float> groundBelow(const PhysicsModule& phys, Vec3 from) const;
  static constexpr float kStepUp = 3, kProbe = 500;
  bool closed() const { return loop_ == LoopType::Loop; }

  LoopType loop_ = LoopType::None;
  Easing easing_ = Easing::Linear;
  std::vector<int> route_;  // waypoints of the current pass, in order
  size_t pos_ = 0;          // route_[pos_] -> route_[pos_ + 1] is the segment under way
  int from_ = 0, to_ = 0;
  bool facingBack_ = false;  // yoyo on its way back
  static constexpr int kSamples = 16;
  std::array<float, kSamples + 1> table_{};  // arc length at each sample of the segment
  float segLength_ = 0, segTime_ = 0;
  bool paused_ = false, timedPause_ = false, stopped_ = false, ended_ = false, ready_ = false;
  float pauseLeft_ = 0;
  long arrivals_ = 0;
};

// The world's end-of-path action for loop type "none" (the world owns it); null restores the default
// stop. Installs the paths module when the world has none.
void setPathEndAction(World& w, std::unique_ptr<PathEndAction> action);
PathEndAction* pathEndAction(const World& w);

}  // namespace rl
