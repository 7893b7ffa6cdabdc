#include "game/world/gun_morpher.h"

#include <algorithm>

#include "engine/core/display.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/units/helper.h"

namespace petshop {

void GunMorpher::start() {
  // Models built from shapes get their renderers at creation, after a scene's references are
  // resolved; a gun that names none deforms every mesh below it.
  if (filters.empty())
    for (engine::MeshRenderer* r : object().getComponentsInChildren<engine::MeshRenderer>())
      filters.push_back(r);
  originals.clear();
  for (const auto& f : filters)
    originals.push_back(f && f->mesh ? f->mesh->vertices() : std::vector<engine::Vec3>{});
}

engine::Routine GunMorpher::MorphGather() {
  return MorphCrt(from, to);
}
engine::Routine GunMorpher::MorphFire() {
  return MorphCrt(to, from);
}

engine::Routine GunMorpher::MorphCrt(engine::Vec3 a, engine::Vec3 b) {
  const float r = size;
  co_await Helper::Crt(time, [this, a, b, r](float t) {
    // The bulge only shows: it takes as long unseen, without moving a vertex.
    if (originals.empty() || !engine::Display::shown()) return;
    const engine::Vec3 c = a + (b - a) * std::clamp(t, 0.0f, 1.0f);
    for (size_t i = 0; i < originals.size() && i < filters.size(); ++i) {
      engine::MeshRenderer* f = filters[i].get();
      if (!f || !f->mesh) continue;
      std::vector<engine::Vec3> out = originals[i];
      for (engine::Vec3& v : out) {
        const float d = glm::distance(c, v);
        if (d >= r) continue;
        const engine::Vec3 n = d > 0.00001f ? (v - c) / d : engine::Vec3(0);
        v = (c + v + n * r) * 0.5f;
      }
      f->mesh->setVertices(std::move(out));
    }
  });
  Reset();
}

void GunMorpher::Reset() {
  for (size_t i = 0; i < originals.size() && i < filters.size(); ++i)
    if (engine::MeshRenderer* f = filters[i].get(); f && f->mesh)
      f->mesh->setVertices(originals[i]);
}

void GunMorpher::remapReferences(const engine::CloneMap& map) {
  for (auto& f : filters) f = map.map(f);
}

}  // namespace petshop
