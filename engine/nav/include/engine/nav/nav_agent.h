#pragma once
// A path-following agent: walks its object over the navigation meshes to a destination,
// avoiding other agents. Lower avoidancePriority numbers are more important: an agent steps
// aside only for agents at least as important as itself.

#include <cstdint>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/types.h"

namespace engine {

class NavAgent : public Component {
 public:
  float speed = 3.5f;           // world units per second
  float acceleration = 8.0f;    // world units per second squared
  float angularSpeed = 120.0f;  // degrees per second, when turning the object
  float stoppingDistance = 0;   // stops this close to the destination
  float radius = 0.5f;
  float height = 2.0f;
  int avoidancePriority = 50;  // 0 (most important) .. 99
  bool updatePosition = true;  // move the object with the agent
  bool updateRotation = true;  // turn the object to the walking direction

  NavAgent() = default;
  NavAgent(const NavAgent& other);

  // Starts walking to the closest mesh point near `target`; false when no mesh is there or
  // the agent is not on a mesh (the destination is then kept and taken up once it is).
  bool setDestination(const Vec3& target);
  const Vec3& destination() const { return destination_; }
  bool hasDestination() const { return hasDestination_; }
  void resetPath();

  bool isStopped() const { return stopped_; }
  void setStopped(bool stopped);

  // Moves the agent (and its object) to the closest mesh point near `position`; drops the
  // path. False when no mesh is near.
  bool warp(const Vec3& position);

  bool isOnNavMesh() const;
  bool pathPending() const;
  bool hasPath() const;
  // Length of the path still to walk; 0 without a destination, infinity while unknown.
  float remainingDistance() const;
  Vec3 velocity() const;
  // Where the agent is on the mesh.
  Vec3 position() const;

  void onEnable() override;
  void onDisable() override;
  const char* typeName() const override { return "NavAgent"; }

 private:
  friend class NavSystem;
  friend struct NavSystemAccess;
  int index_ = -1;  // in the crowd; -1 while not added
  Vec3 destination_{0, 0, 0};
  bool hasDestination_ = false;
  bool targetSent_ = false;  // the crowd has the destination
  bool stopped_ = false;
  float stillFor_ = 0;           // seconds standing with somewhere to go
  float walkThroughFor_ = 0;     // seconds left walking without stepping round others
  uint64_t writtenVersion_ = 0;  // the transform's version after the crowd last wrote it
  float heading_ = 0;            // yaw the crowd last gave the transform, in radians
  bool headingKnown_ = false;
};

}  // namespace engine
