#pragma once
// The navigation system of one engine: the mesh data instances added to it, path queries,
// and the crowd that walks the agents. Instances can be added and removed at any time;
// agents on a removed mesh move onto whatever mesh is there now and keep their destinations.
//
// Path queries, for code that steers on its own instead of through a NavAgent:
//
//   auto& nav = engine::NavSystem::get();
//   if (auto hit = nav.samplePosition(point, 1.0f)) point = hit->position;  // closest point
//   engine::NavPath path;                       // keep it (and the corners) to reuse storage
//   std::vector<engine::Vec3> corners;
//   if (nav.findPath(from, to, path) && nav.straightPath(path, corners))
//     ...walk corners[1], corners[2], ... (corners[0] is the start, the last is path.end)
//
// A path names mesh polygons, so it holds only until the meshes change (add or remove);
// straightPath() then refuses it and the caller asks for a new one. Queries run on the main
// thread, like everything else of the system.
//
// The crowd grows with the agents added to it: its first capacity is
// `crowdSettings().initialCapacity`, and it doubles whenever that is not enough, up to
// `crowdSettings().maxAgents`. An agent beyond that is refused with an error that names the
// setting; raise it with setCrowdSettings() (a level with more agents should).

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh.h"

namespace engine {

class NavAgent;

// Handle of mesh data added to the system; 0 is none.
struct NavMeshInstance {
  uint32_t id = 0;
  bool valid() const { return id != 0; }
  explicit operator bool() const { return valid(); }
};

struct NavHit {
  Vec3 position{0, 0, 0};
  float distance = 0;
};

// A path over the meshes: the polygons walked through, from the mesh point closest to the
// start to the mesh point closest to the end (or, when the end cannot be reached, to the
// closest reachable point; `partial` then says so).
struct NavPath {
  std::vector<uint32_t> polygons;  // mesh polygon ids; the first holds `start`, the last `end`
  Vec3 start{0, 0, 0};
  Vec3 end{0, 0, 0};
  bool partial = false;
  uint32_t meshRevision = 0;  // of the system when found; see NavSystem::meshRevision()
  bool empty() const { return polygons.empty(); }
};

struct NavCrowdSettings {
  int initialCapacity = 128;  // agents the crowd holds before it first grows, > 0
  int maxAgents = 4096;       // agents beyond this are refused with an error, > 0
};

class NavSystem final : public System {
 public:
  explicit NavSystem(Engine& engine);
  ~NavSystem() override;
  NavSystem(const NavSystem&) = delete;
  NavSystem& operator=(const NavSystem&) = delete;

  static NavSystem& get();  // of the current engine, made on first use

  NavMeshInstance add(std::shared_ptr<const NavMeshData> data);
  void remove(NavMeshInstance& instance);  // clears the handle; unknown handles are ignored
  size_t instanceCount() const;
  int polygonCount() const;

  // The closest point on any mesh within `maxDistance` of `position`.
  std::optional<NavHit> samplePosition(const Vec3& position, float maxDistance) const;
  // A uniformly drawn point of the meshes (by area), from the engine's random generator.
  std::optional<Vec3> randomPoint();

  // ---- paths ----
  // The path from `from` to `to`, both taken to the closest mesh point within `searchRadius`
  // (horizontally; 2 units up and down). False, with `path` emptied, when either end has no
  // mesh near or the meshes are gone. Reuses the storage `path` already has.
  bool findPath(const Vec3& from, const Vec3& to, NavPath& path, float searchRadius = 2.0f) const;
  // The corners of `path` in world space: its start, every turn, its end. False (and no
  // corners) for an empty path or one found before the meshes last changed. At most
  // `maxCorners` are written; a longer way is cut there and is walked on with a new path.
  bool straightPath(const NavPath& path, std::vector<Vec3>& corners, int maxCorners = 256) const;
  // Bumped whenever a mesh is added or removed.
  uint32_t meshRevision() const;

  // ---- crowd ----
  const NavCrowdSettings& crowdSettings() const;
  // Sets the crowd to the new capacity at once (raised to fit the agents already walking);
  // a maximum below them refuses only the agents added from now on.
  void setCrowdSettings(const NavCrowdSettings& settings);
  size_t agentCount() const;
  // Agents the crowd holds now without growing.
  int crowdCapacity() const;

  // Walks the crowd by `dt` seconds; the system calls it once a frame with the game delta.
  void updateAgents(float dt);

  // ---- used by NavAgent ----
  struct Impl;
  Impl& impl() { return *impl_; }

  // ---- System ----
  int order() const override { return -50; }
  void afterUpdate() override;

 private:
  std::unique_ptr<Impl> impl_;
  Engine& engine_;
};

}  // namespace engine
