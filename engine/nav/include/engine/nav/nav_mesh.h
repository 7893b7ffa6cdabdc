#pragma once
// Navigation mesh build: walkable surfaces voxelised from triangles (usually the colliders of
// some layers), turned into convex polygons, packed as data that the navigation system adds.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/layers.h"
#include "engine/core/types.h"
#include "engine/physics/bounds.h"

namespace engine {

// How walkable areas are cut into regions before they become polygons: watershed gives the
// nicest polygons, monotone is several times faster and fine for flat levels.
enum class NavPartition : uint8_t { Watershed, Monotone };

struct NavBuildSettings {
  float agentRadius = 0.5f;  // world units, > 0; walkable area keeps this far from walls
  float agentHeight = 2.0f;  // world units, > 0; lower gaps are not walkable
  float agentSlope = 45.0f;  // degrees; 0 accepts level ground only
  float agentClimb = 0.4f;   // world units, >= 0; highest step walked up
  float voxelSize = 0;       // world units; 0 picks the agent radius, at most 0.25
  float minRegionArea = 0;   // square world units; smaller islands are dropped
  NavPartition partition = NavPartition::Monotone;
};

// The voxel size a build with these settings uses.
float navVoxelSize(const NavBuildSettings& settings);

// Triangles in world space to build from, grouped by the shape they came from. A closed
// convex shape (box, sphere, capsule) is voxelised as solid, so that no walkable floor is
// found inside it.
struct NavSources {
  struct Source {
    uint32_t firstIndex = 0, indexCount = 0;
    bool solid = false;
  };
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  std::vector<Source> sources;
  size_t sourceCount = 0;

  void addTriangles(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices,
                    bool solid = false);
};

// Every enabled, non-trigger collider of the current engine on the layers of `layerMask`.
NavSources collectNavSources(uint32_t layerMask);

// One built mesh, ready to add to the navigation system (any number of times).
class NavMeshData {
 public:
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  bool empty() const { return size_ == 0; }
  int polygonCount() const { return polygons_; }
  const Bounds& bounds() const { return bounds_; }  // world space
  const NavBuildSettings& settings() const { return settings_; }
  const Vec3& origin() const { return origin_; }
  const Quat& rotation() const { return rotation_; }

  // Raw tile for the navigation system.
  const unsigned char* bytes() const { return data_; }
  int size() const { return size_; }

 private:
  friend std::shared_ptr<NavMeshData> buildNavMesh(const NavBuildSettings&, const NavSources&,
                                                   const Bounds&, const Vec3&, const Quat&,
                                                   std::string*);
  NavMeshData() = default;
  unsigned char* data_ = nullptr;
  int size_ = 0;
  int polygons_ = 0;
  Bounds bounds_;
  NavBuildSettings settings_;
  Vec3 origin_{0, 0, 0};
  Quat rotation_{1, 0, 0, 0};
};

// Builds a mesh in the frame given by `origin` and `rotation`: the sources are taken into
// that frame, voxelised inside `localBounds` (in that frame; clipped to the sources), and
// the result placed back in the world. Never null: a build with nothing walkable gives an
// empty mesh and, when `error` is given, the reason.
std::shared_ptr<NavMeshData> buildNavMesh(const NavBuildSettings& settings,
                                          const NavSources& sources, const Bounds& localBounds,
                                          const Vec3& origin = Vec3(0),
                                          const Quat& rotation = Quat(1, 0, 0, 0),
                                          std::string* error = nullptr);

}  // namespace engine
