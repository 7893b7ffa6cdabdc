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
  int threads = 0;  // tiles built side by side; 0 uses the machine's cores, at most 8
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

// Meshes are built in square tiles of this many voxels on a grid shared by all meshes of the
// same voxel size, so that a mesh's tiles join up (and can be built side by side).
constexpr int kNavTileCells = 80;
constexpr int kNavGridHalfTiles = 1024;  // the grid reaches this many tiles from the origin
constexpr int kNavMaxTilesPerMesh = 256;
inline float navGridOrigin(float tileWidth) {
  return -float(kNavGridHalfTiles) * tileWidth;
}

// One built mesh, ready to add to the navigation system (any number of times). Its polygons
// lie in its build frame (origin and rotation), as the navigation system works in that frame.
class NavMeshData {
 public:
  ~NavMeshData();
  NavMeshData(const NavMeshData&) = delete;
  NavMeshData& operator=(const NavMeshData&) = delete;

  bool empty() const { return tiles_.empty(); }
  int polygonCount() const { return polygons_; }
  size_t tileCount() const { return tiles_.size(); }
  float tileWidth() const { return tileWidth_; }
  const Bounds& bounds() const { return bounds_; }  // world space
  const NavBuildSettings& settings() const { return settings_; }
  const Vec3& origin() const { return origin_; }
  const Quat& rotation() const { return rotation_; }

  // Raw tiles for the navigation system.
  const unsigned char* tileBytes(size_t i) const { return tiles_[i].data; }
  int tileSize(size_t i) const { return tiles_[i].size; }

 private:
  friend std::shared_ptr<NavMeshData> buildNavMesh(const NavBuildSettings&, const NavSources&,
                                                   const Bounds&, const Vec3&, const Quat&,
                                                   std::string*);
  NavMeshData() = default;
  struct Tile {
    unsigned char* data;
    int size;
  };
  std::vector<Tile> tiles_;
  int polygons_ = 0;
  float tileWidth_ = 0;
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
