/*
 * Switches a rectangle between two positions as the screen turns, writing only when the
 * orientation changes; a square screen counts as landscape.
 */
#include "engine/ui/portrait_placement.h"

#include "engine/core/scene_object.h"
#include "engine/platform/screen.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

void PortraitPlacement::onCreate() {
  // Must be saved before Apply, which may overwrite it.
  if (auto* rt = object().getComponent<RectTransform>()) landscape_ = rt->anchoredPosition;
  Apply({float(Screen::width()), float(Screen::height())});
}

void PortraitPlacement::update() {
  Apply({float(Screen::width()), float(Screen::height())});
}

void PortraitPlacement::Apply(Vec2 screen) {
  const int portrait = screen.y > screen.x ? 1 : 0;
  if (portrait == placed_) return;
  auto* rt = object().getComponent<RectTransform>();
  if (!rt) return;
  // Recorded only once a rectangle exists, so until then every update retries.
  placed_ = portrait;
  rt->anchoredPosition = portrait ? portraitAnchoredPosition : landscape_;
}

}  // namespace engine::ui
