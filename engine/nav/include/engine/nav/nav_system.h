#pragma once
// The navigation system of one engine: the mesh data instances added to it, closest-point
// queries, and the crowd that walks the agents. Instances can be added and removed at any
// time; agents on a removed mesh move onto whatever mesh is there now and keep their
// destinations.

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

  // Agents beyond this count are refused (logged); set before the first agent.
  static constexpr int kMaxAgents = 1024;
  size_t agentCount() const;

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
