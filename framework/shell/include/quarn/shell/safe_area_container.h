#pragma once
// Fits a UI rectangle into the device's safe area (the part not under a notch, rounded
// corners or system bars) by its anchors, and keeps following it every frame. The offsets
// are left alone, so a container with zero offsets covers the safe area exactly.

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/platform/screen.h"
#include "engine/ui/rect_transform.h"

namespace Quarn {

class SafeAreaContainer : public engine::Component {
 public:
  bool ignoreX = false;  // keep the full width
  bool ignoreY = false;  // keep the full height
  engine::Ref<engine::ui::RectTransform> container;
  engine::ScreenRect lastSafeArea;  // the area applied last; all zero before the first

  // Applies the safe area when it changed since the last time.
  void Refresh();
  // Applies the device's present safe area to `rect`.
  static void Refresh(engine::ui::RectTransform* rect, bool IgnoreX, bool IgnoreY);
  static void Refresh(engine::ScreenRect safeArea, engine::ui::RectTransform* rect, bool IgnoreX,
                      bool IgnoreY);
  // The same against a screen of `screenSize` pixels. A screen below one pixel is not
  // measured yet: the fit is tried again at the next frame (with the device's values then),
  // and skipped if `rect` is gone by that time.
  static void Refresh(engine::ScreenRect safeArea, engine::Vec2 screenSize,
                      engine::ui::RectTransform* rect, bool IgnoreX, bool IgnoreY);

  // The safe area in world units, through the scene camera at screen depth 0.
  static engine::Vec3 MinSafeAreaWorld();
  static engine::Vec3 MaxSafeAreaWorld();
  static engine::Vec3 CenterSafeAreaWorld();
  static float left() { return MinSafeAreaWorld().x; }
  static float bottom() { return MinSafeAreaWorld().y; }
  static float right() { return MaxSafeAreaWorld().x; }
  static float top() { return MaxSafeAreaWorld().y; }
  // In pixels.
  static engine::ScreenRect SafeArea() { return engine::Screen::safeArea(); }

  void onCreate() override;
  void update() override;
  const char* typeName() const override { return "SafeAreaContainer"; }
};

}  // namespace Quarn
