#pragma once
// A horizontal cone of sight on the hero. Each frame it finds the objects inside the cone
// that accept being seen, tells each when it enters and leaves, and redraws a flat fan mesh
// clipped by obstacles. Targets tell the hero's two cones apart by the object's name
// ("PickupCone", "FireCone").

#include <memory>
#include <string>
#include <vector>

#include "engine/core.h"
#include "engine/core/layers.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/world/ivision_check.h"

namespace petshop {

class ConeVision : public engine::Component {
 public:
  float visionDistance = 5;  // world units
  float fieldOfView = 90;    // degrees, full opening angle
  uint32_t raycastMask = 0;  // layer mask the drawing rays stop at
  // The same mask by layer names, as files give it (layer numbers depend on load order);
  // turned into raycastMask when the cone is created.
  std::vector<std::string> raycastLayerNames;
  engine::Ref<engine::MeshRenderer> meshFilter;    // receives the cone mesh
  engine::Ref<engine::MeshRenderer> meshRenderer;  // its first material's colour is faded
  int raycastCount = 10;                           // drawing rays, > 0
  float meshHeight = 1;                            // thickness of the drawn cone
  // At full visibility, premultiplied (red, green and blue already scaled by alpha) when the
  // cone draws its own fan.
  engine::Color coneColor{1, 1, 1, 1};
  int VisibleCount = 0;                   // seen targets that want the cone shown
  float visibleAlpha = 0;                 // current fade, 0..1
  std::vector<IVisionCheck*> visionList;  // targets seen in the previous frame

  // Without an authored renderer the cone adds its own to its object.
  void onCreate() override;
  void update() override { Step(); }
  // The frame step: candidates, enter/leave bookkeeping, rays and mesh, colour fade. The seen
  // set is game state and is found in every run; the rays and the mesh only feed the picture
  // and are skipped while nothing is shown (headless runs).
  void Step();
  // Casts the drawing rays and writes them into the mesh.
  void CalculateVision();
  // A new mesh from the ray end points (local frame).
  void RegenerateMesh(const std::vector<engine::Vec3>& hits);

  // The direction of drawing ray i in the cone's local frame (unit length, y = 0).
  engine::Vec3 RayDirectionLocal(int i) const;
  // The degrees of drawing ray i about the up axis, relative to forward.
  float RayAngle(int i) const;

  // The fan's vertices for N ray end points: top centre, top ring, bottom ring reversed,
  // bottom centre (2N + 2 in all).
  static std::vector<engine::Vec3> ConeVertices(const std::vector<engine::Vec3>& points,
                                                float height);
  // The fan mesh "Vision_N": 12N indices in two sub-meshes (the fans, then walls and sides).
  static std::shared_ptr<engine::Mesh> BuildConeMesh(const std::vector<engine::Vec3>& points,
                                                     float height);

  void remapReferences(const engine::CloneMap& map) override;
  const char* typeName() const override { return "ConeVision"; }

 private:
  std::vector<engine::Ref<engine::Component>> visionRefs_;  // liveness of visionList entries
  // Scratch of the frame step, kept for its capacity.
  std::vector<engine::SceneObject*> hits_;
  std::vector<IVisionCheck*> current_;
  std::vector<engine::Ref<engine::Component>> currentRefs_;
};

}  // namespace petshop
