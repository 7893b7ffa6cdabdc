/*
 * Fits a RectTransform to the screen's safe area by turning the area's pixel edges into anchors
 * from 0 to 1. The component checks the area on each update, while the static Refresh overloads do
 * the same for a given rect and end in the one that takes a screen size. The world-point helpers
 * convert points of the same area.
 */
#include "quarn/shell/safe_area_container.h"

#include "engine/core/log.h"
#include "quarn/core/next_frame_call.h"
#include "quarn/shell/get_screen.h"

namespace Quarn {

void SafeAreaContainer::onCreate() {
  container = object().getComponent<engine::ui::RectTransform>();
  if (!container.get()) {
    engine::Log::error("SafeAreaContainer on '" + object().name() +
                       "': the safe area cannot be applied without a RectTransform on the "
                       "object");
    return;
  }
  Refresh();
}

void SafeAreaContainer::update() {
  Refresh();
}

void SafeAreaContainer::Refresh() {
  engine::ui::RectTransform* rect = container.get();
  if (!rect) return;
  const engine::ScreenRect safe = engine::Screen::safeArea();
  // This runs on each update, so the anchors are written only when the area has changed.
  if (safe == lastSafeArea) return;
  lastSafeArea = safe;
  Refresh(safe, rect, ignoreX, ignoreY);
}

void SafeAreaContainer::Refresh(engine::ui::RectTransform* rect, bool IgnoreX, bool IgnoreY) {
  Refresh(engine::Screen::safeArea(), rect, IgnoreX, IgnoreY);
}

void SafeAreaContainer::Refresh(engine::ScreenRect safeArea, engine::ui::RectTransform* rect,
                                bool IgnoreX, bool IgnoreY) {
  Refresh(safeArea, {float(engine::Screen::width()), float(engine::Screen::height())}, rect,
          IgnoreX, IgnoreY);
}

void SafeAreaContainer::Refresh(engine::ScreenRect safeArea, engine::Vec2 screenSize,
                                engine::ui::RectTransform* rect, bool IgnoreX, bool IgnoreY) {
  if (!rect) return;
  const float w = screenSize.x, h = screenSize.y;
  // An ignored axis takes the full screen, which gives anchors 0 and 1 on it.
  if (IgnoreX) {
    safeArea.x = 0;
    safeArea.width = w;
  }
  if (IgnoreY) {
    safeArea.y = 0;
    safeArea.height = h;
  }
  // Without a usable screen size the division below has no meaning, so the work is retried next
  // frame with the area and size read anew.
  if (w < 1 || h < 1) {
    // A weak handle: the object may be destroyed before the next frame.
    NextFrameCall::Add([target = rect->ref<engine::ui::RectTransform>(), IgnoreX, IgnoreY] {
      if (engine::ui::RectTransform* r = target.get()) Refresh(r, IgnoreX, IgnoreY);
    });
    return;
  }
  // On a 1000 by 2000 screen, an area at y 100 with height 1800 and full width gives anchors (0,
  // 0.05) and (1, 0.95).
  rect->anchorMin = {safeArea.x / w, safeArea.y / h};
  rect->anchorMax = {(safeArea.x + safeArea.width) / w, (safeArea.y + safeArea.height) / h};
}

namespace {
// fx and fy are shares of the safe area, not of the screen: 0.5 with y 100 and height 1800 gives
// pixel 1000.
engine::Vec3 safeAreaPoint(float fx, float fy) {
  const engine::ScreenRect safe = engine::Screen::safeArea();
  return GetScreen::ScreenToWorldPoint({safe.x + safe.width * fx, safe.y + safe.height * fy, 0});
}
}  // namespace

engine::Vec3 SafeAreaContainer::MinSafeAreaWorld() {
  return safeAreaPoint(0, 0);
}
engine::Vec3 SafeAreaContainer::MaxSafeAreaWorld() {
  return safeAreaPoint(1, 1);
}
engine::Vec3 SafeAreaContainer::CenterSafeAreaWorld() {
  return safeAreaPoint(0.5f, 0.5f);
}

}  // namespace Quarn
