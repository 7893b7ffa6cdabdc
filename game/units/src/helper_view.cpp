// The Helper members that need the camera or the canvas.

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "game/units/helper.h"

namespace petshop {

// Tests only the object's position, not its size: a large object whose position is just outside
// the view counts as hidden. With no camera at all the answer is false.
bool Helper::IsVisible(const engine::SceneObject& go, const engine::Camera* c) {
  if (!c) c = engine::Camera::main();
  if (!c) return false;
  const engine::Vec3 p = go.transform().position();
  for (const engine::Plane& plane : c->frustumPlanes())
    if (plane.distanceTo(p) < 0) return false;
  return true;
}

engine::Vec2 Helper::WorldToCanvas(const engine::ui::Canvas& canvas,
                                   const engine::Vec3& worldPosition,
                                   const engine::Camera* camera) {
  if (!camera) camera = engine::Camera::main();
  if (!camera) return engine::Vec2(0);
  const engine::Vec3 v = camera->worldToViewportPoint(worldPosition);
  const engine::Vec2 s = canvas.size();
  // Moves the origin from the viewport's corner to the canvas centre: on a canvas 800 wide, x 0.75
  // becomes 600 - 400 = 200.
  return {v.x * s.x - s.x * 0.5f, v.y * s.y - s.y * 0.5f};
}

void Helper::SetTexture(engine::ui::Image& img, std::shared_ptr<const engine::Image> tex) {
  // A null texture clears the image; otherwise each call makes a new sprite with a centred pivot.
  if (!tex) {
    img.sprite = nullptr;
    return;
  }
  auto sprite = engine::ui::Sprite::fromImage(std::move(tex));
  sprite->pivot = engine::Vec2(0.5f, 0.5f);
  img.sprite = std::move(sprite);
}

}  // namespace petshop
