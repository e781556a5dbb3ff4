// SPDX-License-Identifier: MIT
#pragma once
// A navigation agent walks its object over the navigation mesh to a destination, avoiding the other
// agents of the crowd, and stands on the mesh (its height is the mesh's). It joins the crowd when it
// is live and the mesh is built; an agent that is off the mesh says so in the log and stays put.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rl {

class NavAgent : public Component {
 public:
  float speed = 3.5f;      // metres per second at most
  float acceleration = 8;  // metres per second per second
  float radius = 0.5f;     // kept apart from other agents by this much
  float height = 2;
  float stoppingDistance = 0.3f;  // arrived within this far of the destination (on the ground plane)
  bool turnToMove = true;         // looks along its velocity

  static constexpr float kMaxSpeed = 50, kMaxRadius = 5;

  void onLive() override;
  void onNotLive() override;

  // Walks to the point (the nearest point of the mesh to it). A point with no mesh near it, or one the
  // mesh does not connect to the agent's ground, is logged once and the agent stops.
  void setDestination(Vec3 p);
  Vec3 destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }
  void Stop();
  // Hands speed, acceleration, radius and height to the crowd after a change at run time (settings set
  // through the registry do this themselves).
  void refresh();

  // In the crowd now (live, on the mesh).
  bool onMesh() const { return slot_ >= 0; }
  bool arrived() const { return arrived_; }
  // The last destination could not be reached.
  bool unreachable() const { return unreachable_; }
  Vec3 velocity() const { return velocity_; }

 private:
  friend class NavModule;
  int slot_ = -1;  // crowd agent index
  Vec3 destination_{0};
  Vec3 checked_{1e30f};  // the destination last checked for reachability
  Vec3 velocity_{0};
  Vec3 placed_{0};  // where the crowd last put the object
  bool hasDestination_ = false, arrived_ = false, unreachable_ = false, moveSent_ = false;
  bool offMeshLogged_ = false;
};

}  // namespace rl
