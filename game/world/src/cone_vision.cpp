#include "game/world/cone_vision.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "cone_vision_queries.h"
#include "engine/core/display.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace petshop {

namespace {

// Degrees between two vectors; 0 when either has no length.
float angleBetween(const engine::Vec3& a, const engine::Vec3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la <= 0 || lb <= 0) return 0;
  const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return glm::degrees(std::acos(c));
}

engine::Vec3 normalizedOrZero(const engine::Vec3& v) {
  const float l = glm::length(v);
  return l < 0.00001f ? engine::Vec3(0) : v / l;
}

}  // namespace

// ---- set-up ------------------------------------------------------------------------------

void ConeVision::onCreate() {
  if (!raycastLayerNames.empty()) {
    raycastMask = 0;
    for (const std::string& name : raycastLayerNames)
      if (const int layer = engine::Layers::define(name); layer >= 0) raycastMask |= 1u << layer;
  }
  // A cone authored without a renderer draws itself: a see-through fan in its colour.
  if (!meshFilter) {
    engine::MeshRenderer* r = object().getComponent<engine::MeshRenderer>();
    if (!r) r = object().addComponent<engine::MeshRenderer>();
    if (r->materials.empty()) {
      auto m = std::make_shared<engine::Material>(coneColor, "VisionCone");
      m->setBlendMode(engine::BlendMode::Fade);
      // The fade scales all four channels, so the colour arrives premultiplied: blending it
      // with source factor one fades the fan evenly to nothing, where source alpha would
      // scale the colour twice and leave a dark fan on the way out.
      m->setInt(engine::kSrcBlend, int(engine::BlendFactor::One));
      r->materials = {m};  // drawn for both parts, so one fade covers the whole fan
    }
    meshFilter = r;
  }
  if (!meshRenderer) meshRenderer = meshFilter;
}

void ConeVision::remapReferences(const engine::CloneMap& map) {
  meshFilter = map.map(meshFilter);
  meshRenderer = map.map(meshRenderer);
  visionList.clear();  // a copy has seen nothing yet
  visionRefs_.clear();
}

// ---- seeing --------------------------------------------------------------------------------

namespace {
// The component that is `check`, found through the type table rather than by a cast.
engine::Component* holderOf(const engine::SceneObject& o, const IVisionCheck* check) {
  for (auto& c : o.components())
    if (c->as<IVisionCheck>() == check) return c.get();
  return nullptr;
}
}  // namespace

void ConeVision::Step() {
  const engine::Vec3 pos = transform().position();
  const engine::Vec3 fwd = transform().forward();

  // The frame's sets live in members so that a steady frame allocates nothing.
  std::vector<IVisionCheck*>& current = current_;
  std::vector<engine::Ref<engine::Component>>& currentRefs = currentRefs_;
  current.clear();
  currentRefs.clear();
  cone_detail::sweepUp(pos, visionDistance, float(raycastMask), hits_);
  for (engine::SceneObject* o : hits_) {
    if (angleBetween(fwd, o->transform().position() - pos) >= fieldOfView / 2) continue;
    auto* check = o->getComponent<IVisionCheck>();
    if (!check || !check->IsVisible(*this)) continue;
    if (std::find(current.begin(), current.end(), check) != current.end()) continue;
    current.push_back(check);
    currentRefs.push_back(holderOf(*o, check));
  }

  // Targets destroyed since the last frame cannot be told anything; forget them.
  for (size_t i = visionList.size(); i-- > 0;)
    if (i >= visionRefs_.size() || !visionRefs_[i]) {
      visionList.erase(visionList.begin() + std::ptrdiff_t(i));
      if (i < visionRefs_.size()) visionRefs_.erase(visionRefs_.begin() + std::ptrdiff_t(i));
    }

  auto contains = [](const std::vector<IVisionCheck*>& list, IVisionCheck* t) {
    return std::find(list.begin(), list.end(), t) != list.end();
  };
  for (size_t i = 0; i < current.size(); ++i)
    if (!contains(visionList, current[i]) && currentRefs[i]) current[i]->OnVisionEnter(*this);
  for (size_t i = 0; i < visionList.size(); ++i)
    if (!contains(current, visionList[i]) && visionRefs_[i]) visionList[i]->OnVisionLeave(*this);

  visionList.swap(current);
  visionRefs_.swap(currentRefs);

  // The rays only shape the drawn fan: nobody looking, nothing to draw.
  if (engine::Display::shown()) CalculateVision();

  const float dt = engine::Engine::get().time().deltaTime;
  visibleAlpha = std::clamp(visibleAlpha + (VisibleCount > 0 ? dt * 5 : -dt * 5), 0.0f, 1.0f);
  if (engine::MeshRenderer* r = meshRenderer.get())
    if (engine::Material* m = r->ownMaterial(0))
      m->color = {coneColor.r * visibleAlpha, coneColor.g * visibleAlpha,
                  coneColor.b * visibleAlpha, coneColor.a * visibleAlpha};
}

// ---- drawing -------------------------------------------------------------------------------

float ConeVision::RayAngle(int i) const {
  return (float(i) + 0.5f) * fieldOfView / float(raycastCount) - fieldOfView / 2;
}

engine::Vec3 ConeVision::RayDirectionLocal(int i) const {
  return normalizedOrZero(glm::angleAxis(glm::radians(RayAngle(i)), engine::kUp) *
                          engine::kForward);
}

void ConeVision::CalculateVision() {
  if (raycastCount <= 0) return;
  const engine::Transform& t = transform();
  const engine::Vec3 pos = t.position();
  const engine::Vec3 fwd = t.forward(), up = t.up();
  std::vector<engine::Vec3> points;
  points.reserve(size_t(raycastCount));
  for (int i = 0; i < raycastCount; ++i) {
    const engine::Vec3 dir = normalizedOrZero(glm::angleAxis(glm::radians(RayAngle(i)), up) * fwd);
    if (auto hit = cone_detail::rayPoint(pos, dir, visionDistance, raycastMask))
      points.push_back(t.inverseTransformPoint(*hit));
    else
      points.push_back(normalizedOrZero(t.inverseTransformDirection(dir)) * visionDistance);
  }
  engine::MeshRenderer* holder = meshFilter.get();
  const size_t want = 2 * size_t(raycastCount) + 2;
  if (!holder || !holder->mesh || holder->mesh->vertexCount() != want) {
    RegenerateMesh(points);
    return;
  }
  holder->mesh->setVertices(ConeVertices(points, meshHeight));
  holder->mesh->recalculateNormals();
}

std::vector<engine::Vec3> ConeVision::ConeVertices(const std::vector<engine::Vec3>& points,
                                                   float height) {
  const size_t n = points.size(), l = 2 * n + 2;
  const engine::Vec3 half(0, height / 2, 0);
  std::vector<engine::Vec3> v(l);
  v[0] = half;
  for (size_t i = 0; i < n; ++i) {
    v[1 + i] = points[i] + half;
    v[2 * n - i] = points[i] - half;
  }
  v[l - 1] = -half;
  return v;
}

std::shared_ptr<engine::Mesh> ConeVision::BuildConeMesh(const std::vector<engine::Vec3>& points,
                                                        float height) {
  const uint32_t n = uint32_t(points.size()), l = 2 * n + 2;
  auto mesh = std::make_shared<engine::Mesh>();
  mesh->setName("Vision_" + std::to_string(n));
  mesh->setVertices(ConeVertices(points, height));
  std::vector<uint32_t> idx;
  idx.reserve(12 * size_t(n));
  auto tri = [&](uint32_t a, uint32_t b, uint32_t c) { idx.insert(idx.end(), {a, b, c}); };
  for (uint32_t i = 0; i + 1 < n; ++i) {  // top and bottom fans
    tri(0, i + 1, i + 2);
    tri(l - 1, l - 3 - i, l - 2 - i);
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {  // outer wall between neighbouring rays
    tri(i + 1, l - 2 - i, i + 2);
    tri(i + 2, l - 2 - i, l - 3 - i);
  }
  tri(0, l - 2, 1), tri(0, l - 1, l - 2);  // side along the first ray
  tri(n, n + 1, 0), tri(0, n + 1, l - 1);  // side along the last ray
  mesh->setIndices(std::move(idx));
  const uint32_t fans = n > 0 ? 6 * n - 6 : 0;
  mesh->setSubMeshes({{0, fans}, {fans, 12 * n - fans}});
  mesh->recalculateNormals();
  return mesh;
}

void ConeVision::RegenerateMesh(const std::vector<engine::Vec3>& hits) {
  engine::MeshRenderer* holder = meshFilter.get();
  if (!holder) return;
  holder->mesh.reset();
  holder->mesh = BuildConeMesh(hits, meshHeight);
}

}  // namespace petshop
