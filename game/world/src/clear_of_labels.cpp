/*
 * Fades a plate on the screen while a world label lies behind it, and brings it back when the
 * label has moved away. Each late update projects three points of every non-empty label to the
 * screen, picks a target from the result and moves shown_ towards it. The plate's own alpha is
 * multiplied by that share, and a CanvasGroup on the same object can fade the content along with
 * it.
 */
#include "game/world/clear_of_labels.h"

#include <algorithm>

#include "engine/core/display.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/world_label.h"

namespace petshop {

bool ClearOfLabels::Covers(const engine::Vec3& world) const {
  const engine::Camera* camera = engine::Camera::main();
  const auto* rect = object().getComponent<engine::ui::RectTransform>();
  if (!camera || !rect) return false;
  const engine::Vec3 p = camera->worldToScreenPoint(world);
  // A point behind the camera can still project inside the rectangle, so its depth is tested too.
  return p.z > 0 && rect->containsScreenPoint({p.x, p.y});
}

void ClearOfLabels::lateUpdate() {
  if (!engine::Display::shown()) return;
  auto* plate = object().getComponent<engine::ui::Image>();
  if (!plate) return;
  // A negative value means not read yet. The authored alpha is taken once, before the fade changes
  // it; reading it later would compound the fade.
  if (plateAlpha_ < 0) plateAlpha_ = plate->color.a;
  bool covering = false;
  // The camera's right in world space, so the end points run along the text as seen on screen.
  const engine::Vec3 right = engine::ui::WorldLabel::cameraRotation() * engine::Vec3(1, 0, 0);
  for (const engine::ui::WorldLabel* label : engine::ui::WorldLabel::all()) {
    if (label->text.empty()) continue;
    const engine::Vec3 at = label->object().transform().position() + label->offset;
    // The middle and both ends of a short word, roughly.
    const float half = label->fontSize * 1.2f / std::max(label->unitsPerWorld, 1.0f);
    if (Covers(at) || Covers(at - right * half) || Covers(at + right * half)) {
      covering = true;
      break;
    }
  }
  const float target = covering ? seeThroughAlpha : 1.0f;
  // With a fadeTime of 0.5 and a frame of 0.1 s the step is 0.2; a fadeTime of 0 jumps straight to
  // the target. Unscaled time keeps the fade going while the game is paused.
  const float step = fadeTime > 0 ? engine::gameTime().unscaledDeltaTime / fadeTime : 1.0f;
  if (shown_ == target) return;
  shown_ = shown_ < target ? std::min(target, shown_ + step) : std::max(target, shown_ - step);
  plate->color.a = plateAlpha_ * shown_;
  if (contentAlpha < 1 && seeThroughAlpha < 1)
    if (auto* group = object().getComponent<engine::ui::CanvasGroup>()) {
      // With seeThroughAlpha 0.4 and shown_ 0.7 this is 0.5, and a contentAlpha of 0.6 then gives
      // the group 0.8. The test above for seeThroughAlpha below 1 keeps the divisor from being
      // zero.
      const float covered = (1 - shown_) / (1 - seeThroughAlpha);  // 0 clear .. 1 covered
      group->alpha = 1 - covered * (1 - std::clamp(contentAlpha, 0.0f, 1.0f));
    }
}

}  // namespace petshop
