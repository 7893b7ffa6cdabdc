#pragma once
// State shared by the navigation system and its agents.
//
// Detour works in the build frame of the meshes (all added meshes share one frame, taken
// from the first); positions cross into the world through toWorld / toNav.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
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
  float tileWidth = 0;  // of the tile grid the Detour mesh was made for

  // The frame of the added meshes.
  Vec3 origin{0, 0, 0};
  Quat rotation{1, 0, 0, 0}, inverse{1, 0, 0, 0};
  Vec3 toNav(const Vec3& world) const { return inverse * (world - origin); }
  Vec3 toWorld(const Vec3& nav) const { return rotation * nav + origin; }
  Vec3 toWorld(const float* nav) const { return toWorld(Vec3(nav[0], nav[1], nav[2])); }

  struct Instance {
    uint32_t id;
    std::shared_ptr<const NavMeshData> data;
    std::vector<dtTileRef> tiles;
    int layer;
  };
  std::vector<Instance> instances;
  uint32_t nextId = 1;
  std::vector<NavAgent*> agents;  // by crowd index; as long as the crowd's capacity
  size_t agentCount = 0;
  NavCrowdSettings crowdSettings;
  uint32_t meshRevision = 1;

  // (Re)makes the Detour mesh, query and crowd for a tile grid; agents are added again.
  void makeMesh(float tileWidth);
  // A crowd of `capacity` agents on the current mesh, with the avoidance the system uses.
  dtCrowd* makeCrowd(int capacity) const;
  // Moves every agent into a crowd of `capacity` (>= the agents walking), keeping where
  // each stands, how it moves and the path it follows.
  void resizeCrowd(int capacity);
  // Closest polygon within a box of half-size `extents` around `pos` (both in the frame).
  bool nearestNav(const Vec3& pos, const Vec3& extents, dtPolyRef& ref, Vec3& point) const;
  // Puts a crowd agent on the mesh at `navPos`; false (and off the mesh) when none is near.
  bool place(int index, const Vec3& navPos);
  // Hands the agent's destination to the crowd when it can take it.
  bool sendTarget(NavAgent& agent);
  void afterMeshChange();

  // The crowd step (nav_crowd.cpp) and what it keeps between steps.
  struct StepState {
    dtPolyRef cornersFrom = 0;     // the polygon the corners were found from; 0: find again
    float settled[3] = {0, 0, 0};  // where the last step left the agent
    bool avoiding = false;         // avoids others: samples, or keeps what it sampled
    bool avoidsNow = false;        // samples avoidance this step
  };
  struct GridItem {
    float x, y, z, halfHeight;
    int index;
  };
  std::vector<StepState> steps;  // by crowd index, as long as `agents`
  std::vector<int> walkers;      // this step's walking agents, by crowd index ascending
  dtObstacleAvoidanceQuery* avoidance = nullptr;
  std::vector<dtPolyRef> pathBuffer = std::vector<dtPolyRef>(256);
  uint32_t crowdFrame = 0;
  size_t pathCursor = 0;  // the crowd index path searches start from next step
  std::vector<GridItem> gridItems, gridSorted;
  std::vector<int> gridStart, gridFill, gridCellOf;
  float gridX = 0, gridZ = 0, gridCell = 1;
  int gridColumns = 0, gridRows = 0;
  std::vector<std::vector<float>> flatHeights;  // by tile, by polygon; cleared on a change
  void stepCrowd(float dt);
  // True when `pos` is over the polygon `ref`; its height is then set to the floor's there.
  bool standsOn(dtPolyRef ref, float* pos);
  // Brings the agent's corridor to where the agent stands.
  void catchUp(dtCrowdAgent& agent);
  void findPathFor(int index);
  void buildGrid(const dtCrowdAgent* all);
  int findNeighbours(const dtCrowdAgent& agent, int index, dtCrowdNeighbour* neis) const;

  int addAgent(NavAgent& agent);
  void removeAgent(NavAgent& agent);
  dtCrowdAgentParams paramsOf(const NavAgent& agent, bool avoid) const;
};

// Placement search box around an agent or a destination.
inline Vec3 placementExtents(float radius) {
  return Vec3(std::max(2.0f, radius * 2), 2.0f, std::max(2.0f, radius * 2));
}

}  // namespace engine
