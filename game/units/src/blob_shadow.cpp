/*
 * Draws a soft dark disc on the floor under an object. onCreate finds or builds the disc as a
 * child object, and lateUpdate then places it each frame, shrinking and fading it as the object
 * rises. The disc is a child, so the parent's rotation and scale have to be cancelled every time.
 */
#include "game/units/blob_shadow.h"

#include <algorithm>
#include <cmath>

#include "engine/core/display.h"
#include "engine/core/image.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"

namespace petshop {

namespace {

// White with a soft round falloff in alpha; the material's colour makes it dark.
std::shared_ptr<const engine::Image> discTexture() {
  static const std::shared_ptr<const engine::Image> image = [] {
    constexpr int kSize = 64;
    auto img = std::make_shared<engine::Image>(kSize, kSize, engine::Color::clear());
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Maps pixel centres to -1..1, so column 0 of 64 gives about -0.984.
        const float dx = (float(x) + 0.5f) / kSize * 2 - 1, dy = (float(y) + 0.5f) / kSize * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        // Full in the middle, smooth to nothing at the rim.
        const float t = std::clamp((r - 0.35f) / 0.65f, 0.0f, 1.0f);
        // Smoothstep falloff: alpha is 1 up to r = 0.35, 0.5 at r = 0.675 and 0 from r = 1
        // outwards.
        img->setPixel(x, y, engine::Color{1, 1, 1, 1 - t * t * (3 - 2 * t)});
      }
    return img;
  }();
  return image;
}

std::shared_ptr<engine::Mesh> discMesh() {
  static const std::shared_ptr<engine::Mesh> mesh = engine::Mesh::plane({1, 1});
  return mesh;
}

}  // namespace

void BlobShadow::onCreate() {
  if (disc) return;  // a copy already carries its disc
  // Adopting an existing child of this name avoids stacking a second disc.
  for (engine::SceneObject* child : object().children())
    if (child->name() == kDiscName) {
      disc = child;
      return;
    }
  engine::SceneObject* o = engine::Engine::get().createObject(kDiscName, &object());
  // Texture and mesh are shared between discs, but this material is made per disc because
  // lateUpdate writes its alpha.
  auto material = std::make_shared<engine::Material>(engine::Color{0.05f, 0.04f, 0.08f, alpha});
  material->texture = discTexture();
  material->setBlendMode(engine::BlendMode::Fade);
  o->addComponent<engine::MeshRenderer>(discMesh(), std::move(material));
  disc = o;
  lateUpdate();
}

void BlobShadow::lateUpdate() {
  engine::SceneObject* d = disc.get();
  if (!d || !engine::Display::shown()) return;
  const engine::Vec3 p = object().transform().position();
  const float rise = std::max(p.y, 0.0f);
  // With fadeHeight 2 and the object at height 1, fade is 0.5: the disc has 80% of its size and
  // half its alpha.
  const float fade = std::clamp(1 - rise / std::max(fadeHeight, 0.01f), 0.0f, 1.0f);
  d->transform().setPositionAndRotation({p.x, floorHeight, p.z}, engine::Quat(1, 0, 0, 0));
  // The disc keeps its size whatever the object's own scale.
  const engine::Vec3 parentScale = object().transform().lossyScale();
  const float s = std::max(size, 0.01f) * (0.6f + 0.4f * fade);
  // A nearly zero parent scale cannot be inverted, so it counts as 1.
  auto inv = [](float v) { return std::abs(v) > 1e-4f ? 1 / v : 1.0f; };
  d->transform().setLocalScale({s * inv(parentScale.x), 1, s * inv(parentScale.z)});
  if (auto* r = d->getComponent<engine::MeshRenderer>())
    if (engine::Material* m = r->material()) m->color.a = alpha * fade;
}

void BlobShadow::remapReferences(const engine::CloneMap& map) {
  disc = map.map(disc);
}

}  // namespace petshop
