#pragma once
// State shared by the navigation system and its agents.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/nav/nav_agent.h"
#include "engine/nav/nav_system.h"

namespace engine {

struct NavSystem::Impl {
  explicit Impl(Engine& engine);
  ~Impl();

  Engine& engine;
  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;

  struct Instance {
    uint32_t id;
    std::shared_ptr<const NavMeshData> data;
    dtTileRef tile;
  };
  std::vector<Instance> instances;
  uint32_t nextId = 1;
  std::vector<NavAgent*> agents;  // by crowd index
  size_t agentCount = 0;

  // Closest polygon within a box of half-size `extents` around `pos`.
  bool nearest(const Vec3& pos, const Vec3& extents, dtPolyRef& ref, Vec3& point) const;
  // Puts a crowd agent on the mesh at `pos`; false (and off the mesh) when none is near.
  bool place(int index, const Vec3& pos);
  // Hands the agent's destination to the crowd when it can take it.
  bool sendTarget(NavAgent& agent);
  void afterMeshChange();

  int addAgent(NavAgent& agent);
  void removeAgent(NavAgent& agent);
  dtCrowdAgentParams paramsOf(const NavAgent& agent, bool avoid) const;
};

// Placement search box around an agent or a destination.
inline Vec3 placementExtents(float radius) {
  return Vec3(std::max(2.0f, radius * 2), 2.0f, std::max(2.0f, radius * 2));
}

}  // namespace engine
